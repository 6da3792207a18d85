#pragma once
// The display's wait for the vertical blank. The platform's own vsync cannot
// be trusted to throttle, so Present (TDXDraw) calls FramePacer::Wait just
// before it shows a frame: it sleeps until the next refresh boundary of a grid
// laid at the first present, so frames come at most once per refresh. The
// pacer also tells the frame clock when to start the next tick, late enough
// that the keys it reads are fresh when its picture is shown.

#include <cstdint>

#include "display/TickMargin.h"
#include "platform/Platform.h"

namespace display {

// The refresh rate assumed when the display does not report one.
inline constexpr int DefaultRefreshRate = 60;

// The first boundary of the grid originUs + k * 1e6 / rateHz (k = 1, 2, ...)
// that lies after nowUs. Each boundary is worked out from the origin, so no
// rounding adds up over many frames; a present that comes late waits only for
// the next boundary, never for the ones it missed.
std::uint64_t NextRefreshBoundary(std::uint64_t originUs, std::uint64_t nowUs, int rateHz);

enum class PlatformPacing { Blocks, DoesNotBlock };

class FramePacer {
public:
    explicit FramePacer(platform::IClock& clock) : clock_(clock) {}

    // Waits until the next refresh boundary at rateHz (DefaultRefreshRate
    // when 0 or less). The first call after construction or Reset returns at
    // once and lays the grid. Does nothing when the platform's show already
    // waits for the refresh.
    void Wait(int rateHz, PlatformPacing pacing);
    // Called right after the picture went to the screen: measures what the
    // tick cost, and where the platform's show waits for the refresh, takes
    // this moment as the refresh.
    void Shown(PlatformPacing pacing);
    // Forgets the grid: the next Wait returns at once (after the display was
    // made again).
    void Reset()
    {
        started_ = false;
        refreshKnown_ = false;
        ticking_ = false;
        dueUs_ = 0;
    }

    // When the next tick should begin, so that its picture is ready just
    // before the refresh it is shown at (see FrameSchedule.h); 0 while no
    // refresh is known yet.
    std::uint64_t NextTickDueUs(int rateHz, PlatformPacing pacing);
    // The frame clock is starting a tick now. Its cost counts from the
    // moment it was due, when it starts late.
    void TickBegins();
    const TickMargin& Margin() const { return margin_; }

private:
    std::uint64_t DueUs(int rateHz, PlatformPacing pacing);

    platform::IClock& clock_;
    bool started_ = false;
    int rateHz_ = 0;
    std::uint64_t originUs_ = 0;
    // The last refresh seen, where the platform's show waits for it.
    bool refreshKnown_ = false;
    std::uint64_t refreshUs_ = 0;
    // The tick now being drawn: when it began, when its present came and how
    // long Wait slept.
    bool ticking_ = false;
    std::uint64_t tickStartUs_ = 0;
    std::uint64_t waitedUs_ = 0;
    std::uint64_t presentUs_ = 0; // when the present reached Wait
    std::uint64_t dueUs_ = 0;     // the last due time given, 0 for none
    TickMargin margin_;
};

} // namespace display
