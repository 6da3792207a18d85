#include "shell/Pacing.h"

namespace shell {

std::uint64_t NextRefreshBoundary(std::uint64_t originUs, std::uint64_t nowUs, int rateHz)
{
    if (rateHz <= 0)
        rateHz = DefaultRefreshRate;
    const std::uint64_t rate = static_cast<std::uint64_t>(rateHz);
    if (nowUs < originUs)
        return originUs;
    // Boundary k lies at originUs + ceil(k * 1e6 / rate); k is the first whose
    // exact time k * 1e6 / rate exceeds now, so its ceiling does too.
    const std::uint64_t k = (nowUs - originUs) * rate / 1'000'000 + 1;
    return originUs + (k * 1'000'000 + rate - 1) / rate;
}

void TFramePacer::Wait(int rateHz, PlatformPacing pacing)
{
    if (pacing == PlatformPacing::Blocks)
        return;
    if (rateHz <= 0)
        rateHz = DefaultRefreshRate;
    const std::uint64_t now = clock_.Microseconds();
    if (!started_ || rateHz != rateHz_) {
        started_ = true;
        rateHz_ = rateHz;
        originUs_ = now;
        return;
    }
    const std::uint64_t target = NextRefreshBoundary(originUs_, now, rateHz);
    // A sleep may come back early; a clock that stands still must not keep us
    // here, so give up after a few tries.
    for (int tries = 0; tries < 8; ++tries) {
        const std::uint64_t t = clock_.Microseconds();
        if (t >= target)
            break;
        clock_.SleepMicroseconds(target - t);
    }
}

} // namespace shell
