#include "display/FramePacer.h"

#include "base/FrameSchedule.h"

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

std::uint64_t LatestRefreshBoundary(std::uint64_t originUs, std::uint64_t nowUs, int rateHz)
{
    if (rateHz <= 0)
        rateHz = DefaultRefreshRate;
    const std::uint64_t rate = static_cast<std::uint64_t>(rateHz);
    if (nowUs <= originUs)
        return originUs;
    // Boundary k lies at or before now when k * 1e6 / rate does.
    const std::uint64_t k = (nowUs - originUs) * rate / 1'000'000;
    return originUs + (k * 1'000'000 + rate - 1) / rate;
}

void FramePacer::Follow(const platform::RefreshFacts& refresh)
{
    const int rate = refresh.RateHz > 0 ? refresh.RateHz : DefaultRefreshRate;
    // The device's grid is told afresh every time; it moves nothing else.
    const bool timed = refresh.Tie == platform::RefreshTie::Timed && refresh.PeriodUs > 0;
    if (timed) {
        gridUs_ = clock_.Microseconds() + refresh.NextRefreshInUs;
        gridPeriodUs_ = refresh.PeriodUs;
    }
    frame_ = refresh.Frame;
    // A timed device that cannot say its period is paced as one that returns at once.
    const platform::RefreshTie tie =
        refresh.Tie == platform::RefreshTie::Timed && !timed ? platform::RefreshTie::Free : refresh.Tie;
    // Where the frames themselves pace the ticks, the rate plays no part in
    // the way to the screen: a browser measures it from its frames' times, and
    // an estimate that wavers (60, 61, 60 Hz) must not cost a tick each time.
    const bool sameRate = rate == rateHz_ || tie == platform::RefreshTie::Frames;
    if (following_ && refresh.Path == path_ && tie == tie_ && sameRate) {
        rateHz_ = rate;
        return;
    }
    following_ = true;
    path_ = refresh.Path;
    tie_ = tie;
    rateHz_ = rate;
    started_ = false;
    aimedUs_ = 0;
    // The refreshes that began before this way to the screen held no tick
    // of it: the first tick waits for the next one to begin.
    tickedFrame_ = frame_;
    if (tie_ == platform::RefreshTie::MayWait)
        vsync_.Measure(rate);
    else
        vsync_.TakeAsFree(rate, VsyncDetector::Watch::No);
}

FramePacer::Way FramePacer::Current() const
{
    if (tie_ == platform::RefreshTie::Unpaced)
        return Way::Unpaced;
    if (tie_ == platform::RefreshTie::Timed)
        return Way::Timed;
    if (tie_ == platform::RefreshTie::Frames)
        return Way::Frames;
    switch (vsync_.Current()) {
    case VsyncDetector::State::Measuring: return Way::Measuring;
    case VsyncDetector::State::Blocks: return Way::OnReturns;
    case VsyncDetector::State::DoesNotBlock: break;
    }
    return Way::OwnGrid;
}

void FramePacer::Wait(const platform::RefreshFacts& refresh)
{
    Follow(refresh);
    waitedUs_ = 0;
    const std::uint64_t now = clock_.Microseconds();
    presentUs_ = now;
    presentWay_ = Current();
    presenting_ = true;
    if (presentWay_ == Way::Timed) {
        std::uint64_t refresh = TimedRefreshFrom(now);
        // Handed over now, it would replace the picture already on its way to
        // that refresh: it waits for the next one instead.
        if (aimedUs_ != 0 && refresh < aimedUs_ + gridPeriodUs_ / 2) {
            SleepUntil(aimedUs_ + gridPeriodUs_ / 4, now);
            refresh = aimedUs_ + gridPeriodUs_;
        }
        aimedUs_ = refresh;
        started_ = true;
        return;
    }
    // Frames: the tick runs in the refresh it is drawn for, once, so its
    // picture goes at once.
    if (presentWay_ != Way::OwnGrid)
        return;
    if (!started_) {
        started_ = true;
        originUs_ = now;
        slotUs_ = now;
        return;
    }
    // The picture's own refresh is the one after the last picture's: early
    // (the wake-up came before it), it waits for it; once that has begun, it
    // goes at once, in the latest refresh begun.
    const std::uint64_t next = NextRefreshBoundary(originUs_, slotUs_, rateHz_);
    if (now < next) {
        SleepUntil(next, now);
        slotUs_ = next;
        return;
    }
    slotUs_ = LatestRefreshBoundary(originUs_, now, rateHz_);
}

void FramePacer::SleepUntil(std::uint64_t untilUs, std::uint64_t fromUs)
{
    // A sleep may come back early; a clock that stands still must not keep us
    // here, so give up after a few tries.
    for (int tries = 0; tries < 8; ++tries) {
        const std::uint64_t t = clock_.Microseconds();
        if (t >= untilUs)
            break;
        clock_.SleepMicroseconds(untilUs - t);
    }
    const std::uint64_t after = clock_.Microseconds();
    waitedUs_ = after > fromUs ? after - fromUs : 0;
    presentUs_ = after;
}

void FramePacer::Shown()
{
    if (!presenting_)
        return;
    presenting_ = false;
    const std::uint64_t now = clock_.Microseconds();
    if (presentWay_ == Way::Measuring || presentWay_ == Way::OnReturns || presentWay_ == Way::OwnGrid) {
        vsync_.Presented(presentUs_, now);
        // Presents judged not to block from now on: our own grid, laid here,
        // so that the next picture waits for a refresh of its own.
        if (presentWay_ != Way::OwnGrid && Current() == Way::OwnGrid) {
            started_ = true;
            originUs_ = now;
            slotUs_ = now;
        }
    }
    if (!ticking_)
        return;
    ticking_ = false;
    // The tick's cost: its work up to the show and the show's own work, but
    // not the wait for the refresh. Where the show may have waited, its wait
    // cannot be told from its work: the cost is what came before it (the
    // present's own is the detector's business).
    const std::uint64_t before = presentUs_ - waitedUs_;
    const bool returnsAtOnce =
        presentWay_ == Way::OwnGrid || presentWay_ == Way::Timed || presentWay_ == Way::Frames;
    const std::uint64_t end = returnsAtOnce ? now - waitedUs_ : before;
    const std::uint64_t cost = end > tickStartUs_ ? end - tickStartUs_ : 0;
    // A tick that stalled (the machine stopped the program for a while)
    // says nothing of what ticks cost.
    if (cost <= PauseUs)
        margin_.Record(cost);
}

std::uint64_t FramePacer::NextTickDueUs(const platform::RefreshFacts& refresh)
{
    Follow(refresh);
    const std::uint64_t now = clock_.Microseconds();
    const bool resumed = askedUs_ != 0 && now > askedUs_ + PauseUs;
    askedUs_ = now;
    dueUs_ = resumed && Current() != Way::Frames ? 0 : DueUs();
    return dueUs_;
}

std::uint64_t FramePacer::DueUs()
{
    switch (Current()) {
    case Way::Unpaced:
    case Way::Measuring: return 0;
    case Way::OnReturns: {
        const std::uint64_t now = clock_.Microseconds();
        const std::uint64_t refresh = vsync_.NextRefreshUs(now);
        // Once, to see what a present costs: a tick that presents just after
        // the refresh, too late to wait for it.
        if (vsync_.Probing())
            return refresh + ProbeLateUs;
        // The tick's work and the present's own work after its wait come
        // before the refresh; where they take a whole period, ticks go back
        // to back and the presents wait what is left.
        const std::uint64_t lead = margin_.Us() + vsync_.PresentCostUs();
        return lead >= vsync_.PeriodUs() ? 0 : TickStartFor(refresh, lead);
    }
    case Way::Timed:
        if (!started_)
            return 0;
        return TickStartFor(TimedTarget(clock_.Microseconds()), margin_.Us());
    case Way::Frames: return frame_ != tickedFrame_ ? 0 : IFrameSchedule::AtNextRefresh;
    case Way::OwnGrid: break;
    }
    if (!started_)
        return 0;
    // No refresh of the screen's is known: the grid only keeps the pictures
    // to one a refresh, and a picture is shown as soon as it is drawn. So the
    // tick begins when its refresh does, reads the keys then, and shows them
    // its own work later; a margin would only make them older.
    return NextRefreshBoundary(originUs_, slotUs_, rateHz_);
}

std::uint64_t FramePacer::TimedRefreshFrom(std::uint64_t t) const
{
    if (t <= gridUs_)
        return gridUs_ - (gridUs_ - t) / gridPeriodUs_ * gridPeriodUs_;
    return gridUs_ + (t - gridUs_ + gridPeriodUs_ - 1) / gridPeriodUs_ * gridPeriodUs_;
}

std::uint64_t FramePacer::TimedTarget(std::uint64_t nowUs) const
{
    std::uint64_t refresh = TimedRefreshFrom(nowUs);
    if (aimedUs_ != 0 && refresh < aimedUs_ + gridPeriodUs_ / 2)
        refresh = TimedRefreshFrom(aimedUs_ + gridPeriodUs_ / 2);
    return refresh;
}

void FramePacer::TickBegins()
{
    ticking_ = true;
    const std::uint64_t now = clock_.Microseconds();
    // A tick that begins after it was due has lost that much of its margin
    // already: a busy machine wakes late, and the margin must learn that too.
    tickStartUs_ = dueUs_ != 0 && dueUs_ < now ? dueUs_ : now;
    tickedFrame_ = frame_;
    dueUs_ = 0;
    waitedUs_ = 0;
}

} // namespace display
