#include "platform/present/CompositorTiming.h"

#include <algorithm>

namespace platform::present {

namespace {

// The first refresh of the grid presentedNs + k * refreshNs at or after t.
std::uint64_t RefreshFrom(std::uint64_t presentedNs, std::uint64_t refreshNs, std::uint64_t t)
{
    if (t <= presentedNs)
        return presentedNs - (presentedNs - t) / refreshNs * refreshNs;
    return presentedNs + (t - presentedNs + refreshNs - 1) / refreshNs * refreshNs;
}

} // namespace

std::uint64_t NanosecondsToDeadline(std::uint64_t presentedNs, std::uint64_t refreshNs, std::uint64_t nowNs,
                                    std::uint64_t latchNs)
{
    if (refreshNs == 0)
        return 0;
    return RefreshFrom(presentedNs, refreshNs, nowNs + latchNs) - latchNs - nowNs;
}

std::uint64_t ExpectedPresentation(std::uint64_t presentedNs, std::uint64_t refreshNs, std::uint64_t commitNs,
                                   std::uint64_t latchNs)
{
    if (refreshNs == 0)
        return commitNs;
    return RefreshFrom(presentedNs, refreshNs, commitNs + latchNs);
}

std::optional<std::uint64_t> FrameTimeOnOurClock(std::uint64_t nowNs, std::uint64_t earliestNs,
                                                 std::uint32_t timeMs)
{
    const std::uint64_t nowMs = nowNs / 1'000'000;
    const std::uint32_t ago = static_cast<std::uint32_t>(nowMs) - timeMs;
    if (nowMs < ago)
        return std::nullopt;
    const std::uint64_t at = (nowMs - ago) * 1'000'000;
    // The start of the millisecond that holds earliestNs is early enough.
    if (at + 999'999 < earliestNs)
        return std::nullopt;
    return at;
}

std::uint64_t PeriodFromFrameTimes(const std::vector<std::uint64_t>& timesNs,
                                   std::vector<std::uint64_t>& gaps)
{
    gaps.clear();
    for (std::size_t i = 1; i < timesNs.size(); ++i)
        if (timesNs[i] > timesNs[i - 1])
            gaps.push_back(timesNs[i] - timesNs[i - 1]);
    if (gaps.size() < 2)
        return 0;
    // The sums below do not depend on the order of the gaps.
    std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2), gaps.end());
    const std::uint64_t typical = gaps[gaps.size() / 2];
    if (typical < MinRefreshPeriodNs || typical > MaxRefreshPeriodNs)
        return 0;
    std::uint64_t span = 0, frames = 0, counted = 0;
    for (const std::uint64_t gap : gaps) {
        const std::uint64_t inGap = std::max<std::uint64_t>(1, (gap + typical / 2) / typical);
        if (inGap > MaxFramesInAGap)
            continue;
        span += gap;
        frames += inGap;
        ++counted;
    }
    return counted < 2 ? 0 : span / frames;
}

void CompositorTiming::Presented(std::uint64_t expectedNs, std::uint64_t presentedNs, std::uint64_t refreshNs)
{
    dropped_ = 0;
    if (refreshNs > 0 && expectedNs > 0)
        Judge(expectedNs, presentedNs, refreshNs, refreshNs / 2);
    if (presentedNs >= presentedNs_) {
        presentedNs_ = presentedNs;
        refreshNs_ = refreshNs;
    }
}

std::size_t CompositorTiming::FeedbacksToGiveUp(std::size_t awaited)
{
    if (awaited < FeedbacksAwaited)
        return 0;
    if (presentedNs_ == 0) {
        presentationSilent_ = true;
        return awaited;
    }
    return awaited - (FeedbacksAwaited - 1);
}

void CompositorTiming::FrameDone(std::uint64_t askedNs, std::uint64_t expectedNs, std::uint32_t timeMs,
                                 std::uint64_t nowNs)
{
    if (givenUp_)
        return;
    // Read long after it was asked for: it waited in our queue while nothing
    // was shown (the program paused, a box open). Whether or not its time is
    // a moment of our clock, it is no evidence of the grid now.
    if (nowNs > askedNs + FreshNs)
        return;
    const std::optional<std::uint64_t> frame =
        FrameTimeOnOurClock(nowNs, askedNs > FrameSlackNs ? askedNs - FrameSlackNs : 0, timeMs);
    if (!frame) {
        // Fresh, and not a moment between its commit and now: another clock,
        // once it happens again and again.
        if (++disagreeing_ >= DisagreeingToGiveUp) {
            givenUp_ = true;
            frameTimesNs_.clear();
            framePeriodNs_ = 0;
        }
        return;
    }
    disagreeing_ = 0;
    const std::uint64_t at = *frame;
    if (!frameTimesNs_.empty() && at <= frameTimesNs_.back())
        return;
    if (expectedNs > 0 && framePeriodNs_ > 0)
        Judge(expectedNs, at, framePeriodNs_, framePeriodNs_ / 2 + 1'000'000);
    frameTimesNs_.push_back(at);
    if (frameTimesNs_.size() > FrameTimesKept)
        frameTimesNs_.erase(frameTimesNs_.begin());
    framePeriodNs_ = PeriodFromFrameTimes(frameTimesNs_, gaps_);
}

bool CompositorTiming::PresentationTimed() const
{
    return presentation_ && refreshNs_ > 0 && presentedNs_ > 0 && dropped_ < DroppedInARow;
}

bool CompositorTiming::FrameTimed(std::uint64_t nowNs) const
{
    if (PresentationTimed() || givenUp_ || framePeriodNs_ == 0 || frameTimesNs_.size() < FrameTimesForGrid)
        return false;
    return nowNs < frameTimesNs_.back() + GridStalePeriods * framePeriodNs_;
}

std::uint64_t CompositorTiming::GridNs() const
{
    if (PresentationTimed())
        return presentedNs_;
    return frameTimesNs_.empty() ? 0 : frameTimesNs_.back();
}

std::uint64_t CompositorTiming::PeriodNs() const { return PresentationTimed() ? refreshNs_ : framePeriodNs_; }

std::uint64_t CompositorTiming::ToDeadlineNs(std::uint64_t nowNs) const
{
    return NanosecondsToDeadline(GridNs(), PeriodNs(), nowNs, latchNs_);
}

CompositorTiming::Plan CompositorTiming::PlanShow(std::uint64_t nowNs, bool nothingNew) const
{
    Plan plan;
    if (nothingNew && PresentationTimed()) {
        plan.Skip = true;
        return plan;
    }
    const bool timed = Timed(nowNs);
    const std::uint64_t expected = timed ? ExpectedPresentation(GridNs(), PeriodNs(), nowNs, latchNs_) : 0;
    plan.WaitForCallbacks = !timed;
    // Where the frame callbacks keep the grid, every commit asks for one,
    // even one that brings nothing new.
    plan.AskCallback = !PresentationTimed();
    plan.CallbackExpectedNs = FrameTimed(nowNs) ? expected : 0;
    plan.AskFeedback = AsksFeedback();
    plan.FeedbackExpectedNs = PresentationTimed() ? expected : 0;
    return plan;
}

void CompositorTiming::Judge(std::uint64_t expectedNs, std::uint64_t shownNs, std::uint64_t periodNs,
                             std::uint64_t slackNs)
{
    if (shownNs <= expectedNs + slackNs) {
        OnTimeOnce();
        return;
    }
    // Shown a refresh or so late: hand over sooner. Many refreshes late, it
    // waited for the window to be shown again, or for a compositor or a
    // machine that stalled: no evidence of when the pictures are taken.
    if (shownNs <= expectedNs + MaxFramesInAGap * periodNs)
        Late();
}

void CompositorTiming::Late()
{
    if (latchNs_ + LatchStepNs <= PeriodNs() / 2)
        latchNs_ += LatchStepNs;
    onTime_ = 0;
}

void CompositorTiming::OnTimeOnce()
{
    // A busy compositor may have been late once; try the later moment again.
    if (++onTime_ >= OnTimeToNarrow) {
        if (latchNs_ >= FirstLatchNs + LatchStepNs)
            latchNs_ -= LatchStepNs;
        onTime_ = 0;
    }
}

} // namespace platform::present
