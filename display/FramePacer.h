#pragma once
// The display's wait for the vertical blank, and when ticks begin. Present
// (TDXDraw) calls FramePacer::Wait just before it shows a frame and Shown
// right after; the frame clock asks NextTickDueUs (through TDXDraw, see
// base/FrameSchedule.h) when the next tick should begin, late enough that the
// keys it reads are fresh when its picture is shown.
//
// Where the platform's show does not wait for the refresh and nothing says
// when the screen takes a picture, a grid laid at the display's reported rate
// keeps the pictures to one a refresh: each tick is due when the refresh
// after the last picture's begins, and its picture is shown as soon as it is
// drawn (Wait sleeps only for a tick that began before its refresh). Where
// the show may wait (vsync was asked for), the VsyncDetector judges from the
// presents' own timing whether it does: while it measures, ticks run back to
// back and nothing sleeps; once presents are
// seen to block, nothing sleeps either, and ticks begin a margin before the
// next refresh of the grid the presents' returns lay, so no present ever
// waits a second refresh. Whatever is measured holds for one way to the
// screen: a new path (RefreshFacts::Path) starts over. Where the device
// knows when the screen takes its next picture (RefreshTie::Timed), nothing is
// measured: ticks begin a margin before that moment, each picture is aimed at
// a refresh of its own, and Wait sleeps only when a picture would replace the
// one handed over for the same refresh. Where the platform says when each
// refresh begins (RefreshTie::Frames: a browser's animation frames), one tick
// is due in each refresh as soon as it has begun, and never between: until
// then the frame clock waits for the refresh or an event, and nothing sleeps;
// the rate it reports (a browser's, measured from its frames) may waver
// without starting anything over.
//
// The first tick on a new grid, and the first after a pause in the ticks
// (the program active again after another was, a failure's box closed), is
// due at once on every tie but Frames: the program resumes at once, and the
// pictures after it are aimed at the grid again. Where the ticks come with
// the refreshes, the first refresh that begins is the soonest a picture can
// be shown, so the first tick waits for it.

#include <cstdint>

#include "display/TickMargin.h"
#include "display/VsyncDetector.h"
#include "platform/Platform.h"

namespace display {

// How far past the refresh the tick that measures a present's own cost
// begins: more than the frame clock's waits fall short.
inline constexpr std::uint64_t ProbeLateUs = 1000;
// A gap this long between two questions about the next tick is a pause in
// the ticks: the frame clock asks at least every tenth of a second while it
// runs.
inline constexpr std::uint64_t PauseUs = 250'000;

// The first boundary of the grid originUs + k * 1e6 / rateHz (k = 1, 2, ...)
// that lies after nowUs. Each boundary is worked out from the origin, so no
// rounding adds up over many frames; a tick that comes late is due at the
// next boundary, never at the ones it missed.
std::uint64_t NextRefreshBoundary(std::uint64_t originUs, std::uint64_t nowUs, int rateHz);
// The last boundary of the same grid at or before nowUs (originUs itself
// when nowUs is no later).
std::uint64_t LatestRefreshBoundary(std::uint64_t originUs, std::uint64_t nowUs, int rateHz);

class FramePacer {
public:
    explicit FramePacer(platform::IClock& clock) : clock_(clock) {}

    // Just before a picture goes to the screen. On the pacer's own grid,
    // waits until the refresh after the last picture's has begun; the first
    // call on a new grid returns at once and lays it.
    void Wait(const platform::RefreshFacts& refresh);
    // Right after the picture went to the screen: measures what the tick
    // cost and, where showing may wait, how long the show took.
    void Shown();
    // Forgets the grid and what was measured (after the display was made again).
    void Reset()
    {
        following_ = false;
        started_ = false;
        ticking_ = false;
        dueUs_ = 0;
        aimedUs_ = 0;
        slotUs_ = 0;
    }

    // When the next tick should begin, so that its picture is ready just
    // before the refresh it is shown at (see FrameSchedule.h); 0 for at once.
    std::uint64_t NextTickDueUs(const platform::RefreshFacts& refresh);
    // The frame clock is starting a tick now. Its cost counts from the
    // moment it was due, when it starts late.
    void TickBegins();
    const TickMargin& Margin() const { return margin_; }
    const VsyncDetector& Vsync() const { return vsync_; }

private:
    enum class Way { Unpaced, Measuring, OnReturns, OwnGrid, Timed, Frames };
    // Starts over when the way to the screen has changed.
    void Follow(const platform::RefreshFacts& refresh);
    Way Current() const;
    std::uint64_t DueUs();
    // Wait's sleep, begun at fromUs: what it slept counts as waited.
    void SleepUntil(std::uint64_t untilUs, std::uint64_t fromUs);
    // Timed: the first refresh of the device's grid at or after t, and the
    // refresh the next picture is for (never the one already aimed at).
    std::uint64_t TimedRefreshFrom(std::uint64_t t) const;
    std::uint64_t TimedTarget(std::uint64_t nowUs) const;

    platform::IClock& clock_;
    bool following_ = false;
    platform::RefreshTie tie_ = platform::RefreshTie::Free;
    std::uint32_t path_ = 0;
    int rateHz_ = DefaultRefreshRate;
    VsyncDetector vsync_;
    // The own grid, where the pacer sleeps, is laid (Timed: a picture was
    // handed over on the device's grid).
    bool started_ = false;
    std::uint64_t originUs_ = 0;
    // The own grid's boundary the last picture was shown in.
    std::uint64_t slotUs_ = 0;
    // The tick now being drawn: when it began, when its present came, how
    // long Wait slept and which way it was paced.
    bool ticking_ = false;
    std::uint64_t tickStartUs_ = 0;
    std::uint64_t waitedUs_ = 0;
    std::uint64_t presentUs_ = 0; // when the present reached Wait
    Way presentWay_ = Way::OwnGrid;
    bool presenting_ = false;
    std::uint64_t dueUs_ = 0;   // the last due time given, 0 for none
    std::uint64_t askedUs_ = 0; // when the next tick was last asked about, 0 for never
    // Timed: the device's grid as last told (one of its refreshes, and the
    // period) and the refresh the last picture was handed over for (0: none).
    std::uint64_t gridUs_ = 0;
    std::uint64_t gridPeriodUs_ = 0;
    std::uint64_t aimedUs_ = 0;
    // Frames: the refreshes begun as last told, and as they were when the
    // last tick began.
    std::uint32_t frame_ = 0;
    std::uint32_t tickedFrame_ = 0;
    TickMargin margin_;
};

} // namespace display
