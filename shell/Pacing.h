#pragma once
// The display's wait for the vertical blank. The platform's own vsync cannot
// be trusted to throttle, so Present (TDXDraw) calls TFramePacer::Wait just
// before it shows a frame: it sleeps until the next refresh boundary of a grid
// laid at the first present, so frames come at most once per refresh.

#include <cstdint>

#include "platform/Platform.h"

namespace shell {

// The refresh rate assumed when the display does not report one.
inline constexpr int DefaultRefreshRate = 60;

// The first boundary of the grid originUs + k * 1e6 / rateHz (k = 1, 2, ...)
// that lies after nowUs. Each boundary is worked out from the origin, so no
// rounding adds up over many frames; a present that comes late waits only for
// the next boundary, never for the ones it missed.
std::uint64_t NextRefreshBoundary(std::uint64_t originUs, std::uint64_t nowUs, int rateHz);

enum class PlatformPacing { Blocks, DoesNotBlock };

class TFramePacer {
public:
    explicit TFramePacer(platform::IClock& clock) : clock_(clock) {}

    // Waits until the next refresh boundary at rateHz (DefaultRefreshRate
    // when 0 or less). The first call after construction or Reset returns at
    // once and lays the grid. Does nothing when the platform's show already
    // waits for the refresh.
    void Wait(int rateHz, PlatformPacing pacing);
    // Forgets the grid: the next Wait returns at once (after the display was
    // made again).
    void Reset() { started_ = false; }

private:
    platform::IClock& clock_;
    bool started_ = false;
    int rateHz_ = 0;
    std::uint64_t originUs_ = 0;
};

} // namespace shell
