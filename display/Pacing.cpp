#include "display/Pacing.h"

namespace display {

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

void FramePacer::Wait(int rateHz, PlatformPacing pacing)
{
    waitedUs_ = 0;
    const std::uint64_t now = clock_.Microseconds();
    presentUs_ = now;
    if (pacing == PlatformPacing::Blocks)
        return;
    if (rateHz <= 0)
        rateHz = DefaultRefreshRate;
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
    const std::uint64_t after = clock_.Microseconds();
    waitedUs_ = after > now ? after - now : 0;
}

void FramePacer::Shown(PlatformPacing pacing)
{
    const std::uint64_t now = clock_.Microseconds();
    if (pacing == PlatformPacing::Blocks) {
        refreshKnown_ = true;
        refreshUs_ = now;
    }
    if (!ticking_)
        return;
    ticking_ = false;
    if (pacing == PlatformPacing::Blocks) {
        // The show's own wait for the refresh cannot be told from its work:
        // the tick's cost is what came before it.
        margin_.Record(presentUs_ > tickStartUs_ ? presentUs_ - tickStartUs_ : 0);
        return;
    }
    const std::uint64_t spent = now > tickStartUs_ ? now - tickStartUs_ : 0;
    margin_.Record(spent > waitedUs_ ? spent - waitedUs_ : 0);
}

std::uint64_t FramePacer::NextTickDueUs(int rateHz, PlatformPacing pacing)
{
    dueUs_ = DueUs(rateHz, pacing);
    return dueUs_;
}

std::uint64_t FramePacer::DueUs(int rateHz, PlatformPacing pacing)
{
    if (rateHz <= 0)
        rateHz = DefaultRefreshRate;
    if (pacing == PlatformPacing::Blocks) {
        if (!refreshKnown_)
            return 0;
        const std::uint64_t period =
            (1'000'000 + static_cast<std::uint64_t>(rateHz) - 1) / static_cast<std::uint64_t>(rateHz);
        return TickStartFor(refreshUs_ + period, margin_.Us());
    }
    if (!started_ || rateHz != rateHz_)
        return 0;
    return TickStartFor(NextRefreshBoundary(originUs_, clock_.Microseconds(), rateHz), margin_.Us());
}

void FramePacer::TickBegins()
{
    ticking_ = true;
    const std::uint64_t now = clock_.Microseconds();
    // A tick that begins after it was due has lost that much of its margin
    // already: a busy machine wakes late, and the margin must learn that too.
    tickStartUs_ = dueUs_ != 0 && dueUs_ < now ? dueUs_ : now;
    dueUs_ = 0;
    waitedUs_ = 0;
}

} // namespace display
