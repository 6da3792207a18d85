// The compositor's deadline for the next refresh, and the rules by which a
// presenter of its own buffers keeps to it: presentation times, the frame
// callbacks' own times, and what a pause, a hidden window, a long frame or
// another clock do to them.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/present/CompositorTiming.h"

namespace {

using platform::present::ClockReadings;
using platform::present::CompositorTiming;
using platform::present::FrameTimeOnOurClock;
using platform::present::PeriodFromFrameTimes;

TEST(ClockReadings, TimeStandsStillWhereAReadingFailsOrGoesBack)
{
    struct Step {
        std::optional<std::uint64_t> Reading;
        std::uint64_t Now;
    };
    const Step steps[] = {
        {std::nullopt, 500}, {1000, 1000}, {999, 1000}, {std::nullopt, 1000},
        {1000, 1000},        {2000, 2000}, {0, 2000},   {3000, 3000},
    };
    ClockReadings clock(500);
    for (std::size_t i = 0; i < std::size(steps); ++i)
        EXPECT_EQ(clock.Read(steps[i].Reading), steps[i].Now) << "reading " << i;
}

TEST(RefreshDeadline, FromTheLastPresentationAndThePeriod)
{
    struct Case {
        std::uint64_t Presented, Refresh, Now, Latch, ToDeadline, Expected;
    };
    const std::uint64_t p = 16'666'667;
    const Case cases[] = {
        // clang-format off
        // Just after a presentation: the deadline is the next refresh less the latch.
        {1'000'000'000, p, 1'000'000'001, 1'000'000, p - 1'000'000 - 1, 1'000'000'000 + p},
        // Exactly at the deadline: still in time for that refresh.
        {1'000'000'000, p, 1'000'000'000 + p - 1'000'000, 1'000'000, 0, 1'000'000'000 + p},
        // Past it: the one after.
        {1'000'000'000, p, 1'000'000'000 + p - 999'999, 1'000'000, p - 1, 1'000'000'000 + 2 * p},
        // Many refreshes on, with no presentation since (a hidden window).
        {1'000'000'000, p, 1'000'000'000 + 10 * p + 5, 0, p - 5, 1'000'000'000 + 11 * p},
        // A presentation that is newer than now (the clocks' reading order).
        {1'000'000'000, p, 999'000'000, 0, 1'000'000, 1'000'000'000},
        // No period known: no deadline.
        {1'000'000'000, 0, 1'000'000'005, 0, 0, 1'000'000'005},
        // clang-format on
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::present::NanosecondsToDeadline(c.Presented, c.Refresh, c.Now, c.Latch),
                  c.ToDeadline)
            << c.Now;
        EXPECT_EQ(platform::present::ExpectedPresentation(c.Presented, c.Refresh, c.Now, c.Latch), c.Expected)
            << c.Now;
    }
}

TEST(FrameTimes, OnOurClockBetweenTheirCommitAndNow)
{
    const std::uint64_t now = 5'000'123'456'789; // 5,000,123 ms and a bit
    const std::uint64_t committed = 5'000'110'000'000;
    EXPECT_EQ(FrameTimeOnOurClock(now, committed, 5'000'120),
              std::optional<std::uint64_t>(5'000'120'000'000));
    EXPECT_EQ(FrameTimeOnOurClock(now, committed, 5'000'123),
              std::optional<std::uint64_t>(5'000'123'000'000));
    // The millisecond that holds the commit is early enough.
    EXPECT_EQ(FrameTimeOnOurClock(now, committed + 500'000, 5'000'110),
              std::optional<std::uint64_t>(5'000'110'000'000));
    // The low 32 bits of the milliseconds, across their wrap.
    const std::uint64_t wrap = (std::uint64_t{1} << 32) * 1'000'000 + 3'000'000;
    EXPECT_EQ(FrameTimeOnOurClock(wrap, wrap - 20'000'000, 0xFFFFFFFEu),
              std::optional<std::uint64_t>(wrap - 5'000'000));
    // Before its commit (another clock), or a moment to come.
    EXPECT_FALSE(FrameTimeOnOurClock(now, committed, 5'000'100));
    EXPECT_FALSE(FrameTimeOnOurClock(now, committed, 4'000'000));
    EXPECT_FALSE(FrameTimeOnOurClock(now, committed, 5'000'124));
    // Read two seconds late, a callback is still a moment of our clock.
    EXPECT_TRUE(FrameTimeOnOurClock(now + 2'000'000'000, committed, 5'000'120));
}

// sway's 16.2 ms frames, read in whole milliseconds.
std::uint64_t SwayFrame(int k) { return (1'000'000'000'000 + k * 16'200'000ull) / 1'000'000 * 1'000'000; }

TEST(FrameTimes, ThePeriodTheySayThroughMissedFramesAndPauses)
{
    struct Case {
        const char* Name;
        std::vector<int> Frames;
    };
    std::vector<int> missed, paused, hidden;
    for (int k = 0; k < 32; ++k) {
        if (k != 20)
            missed.push_back(k);
        // A two-second pause after frame 15, then on the same grid.
        paused.push_back(k < 16 ? k : k + 123);
        // Ten frames of a hidden window, twice.
        if ((k < 8 || k > 17) && (k < 22 || k > 26))
            hidden.push_back(k);
    }
    std::vector<std::uint64_t> gaps;
    for (const Case& c : {Case{"one missed", missed}, Case{"a pause", paused}, Case{"hidden", hidden}}) {
        std::vector<std::uint64_t> times;
        for (const int k : c.Frames)
            times.push_back(SwayFrame(k));
        EXPECT_NEAR(static_cast<double>(PeriodFromFrameTimes(times, gaps)), 16'200'000.0, 40'000.0) << c.Name;
    }
    EXPECT_EQ(PeriodFromFrameTimes({1, 2}, gaps), 0u);
    // Intervals no screen refreshes at: nothing to say.
    EXPECT_EQ(PeriodFromFrameTimes({SwayFrame(0), SwayFrame(100), SwayFrame(200)}, gaps), 0u);
    EXPECT_EQ(PeriodFromFrameTimes({0, 100'000, 200'000, 300'000}, gaps), 0u);
}

// A compositor whose frames come every 16.2 ms on our own clock and that
// answers each commit's frame callback at its next frame; the presenter's
// side asks the timing what to do, commits, and reads its queue when it
// says. Only frame callbacks: sway's headless backend sends no presentation
// times.
struct CallbackCompositor {
    static constexpr std::uint64_t Period = 16'200'000;
    CompositorTiming timing;
    std::uint64_t nowNs = 1'000'000'000'000;
    bool hidden = false;
    // Our clock's offset from the compositor's (another clock: not 0).
    std::uint64_t theirClockBehindNs = 0;
    struct Asked {
        std::uint64_t AskedNs, ExpectedNs;
    };
    std::deque<Asked> outstanding;
    // Per show: whether it was planned timed, and the refresh it was aimed at.
    std::vector<bool> timedShows;

    // The compositor's first frame after t.
    std::uint64_t NextFrame(std::uint64_t t) const { return (t / Period + 1) * Period; }
    // The queue is read: every callback whose frame has come is handed over.
    void Read()
    {
        while (!outstanding.empty() && !hidden && NextFrame(outstanding.front().AskedNs) <= nowNs) {
            const std::uint64_t frame = NextFrame(outstanding.front().AskedNs) - theirClockBehindNs;
            timing.FrameDone(outstanding.front().AskedNs, outstanding.front().ExpectedNs,
                             static_cast<std::uint32_t>(frame / 1'000'000), nowNs);
            outstanding.pop_front();
        }
    }
    // One frame of the program: it asks about the refresh (reading its
    // queue), works, and shows.
    void Frame(std::uint64_t workNs = 2'000'000)
    {
        Read();
        // Timed, the tick begins a few milliseconds before the deadline of
        // a refresh of its own.
        if (timing.Timed(nowNs)) {
            std::uint64_t toDeadline = timing.ToDeadlineNs(nowNs);
            if (toDeadline < 4'000'000)
                toDeadline += timing.PeriodNs();
            nowNs += toDeadline - 4'000'000;
        }
        nowNs += workNs;
        Read();
        const CompositorTiming::Plan plan = timing.PlanShow(nowNs, false);
        timedShows.push_back(!plan.WaitForCallbacks);
        if (plan.WaitForCallbacks && !outstanding.empty()) {
            const std::uint64_t until = nowNs + CompositorTiming::FrameWaitMs * 1'000'000ull;
            const std::uint64_t frame = NextFrame(outstanding.front().AskedNs);
            nowNs = hidden || frame > until ? until : std::max(nowNs, frame);
            Read();
            outstanding.clear(); // given up, as the presenter destroys them
        }
        if (plan.AskCallback)
            outstanding.push_back({nowNs, plan.CallbackExpectedNs});
    }
    void Frames(int n, std::uint64_t workNs = 2'000'000)
    {
        for (int i = 0; i < n; ++i)
            Frame(workNs);
    }
    // How many of the last shows were planned untimed, counted from the end
    // back to the first untimed one.
    std::size_t ShowsUntilTimedAgain(std::size_t from) const
    {
        std::size_t last = from;
        for (std::size_t i = from; i < timedShows.size(); ++i)
            if (!timedShows[i])
                last = i + 1;
        return last - from;
    }
};

TEST(CompositorTiming, BeforeAnyTimeAShowWaitsForTheCallbackBeforeThenTheCallbacksLayTheGrid)
{
    CallbackCompositor c;
    CompositorTiming::Plan plan = c.timing.PlanShow(c.nowNs, false);
    EXPECT_TRUE(plan.WaitForCallbacks);
    EXPECT_TRUE(plan.AskCallback);
    EXPECT_EQ(plan.CallbackExpectedNs, 0u);
    EXPECT_FALSE(plan.AskFeedback);
    c.Frames(CompositorTiming::FrameTimesForGrid + 2);
    ASSERT_TRUE(c.timing.FrameTimed(c.nowNs));
    // Whole milliseconds over eight intervals.
    EXPECT_NEAR(static_cast<double>(c.timing.PeriodNs()), CallbackCompositor::Period, 150'000.0);
    plan = c.timing.PlanShow(c.nowNs, false);
    EXPECT_FALSE(plan.WaitForCallbacks);
    // Aimed at a refresh of the grid after the latch.
    const std::uint64_t aimed = plan.CallbackExpectedNs;
    EXPECT_GT(aimed, c.nowNs);
    EXPECT_LE(aimed, c.nowNs + c.timing.LatchNs() + c.timing.PeriodNs());
    // A commit that brings nothing new still asks a callback: it keeps the grid.
    EXPECT_TRUE(c.timing.PlanShow(c.nowNs, true).AskCallback);
    EXPECT_FALSE(c.timing.PlanShow(c.nowNs, true).Skip);
}

// Whatever stops the shows for a while, the presenter is timed again within
// a few frames of their return, and the frame callbacks are not given up.
TEST(CompositorTiming, TimedAgainWithinAFewFramesAfterEveryKindOfPause)
{
    struct Case {
        const char* Name;
        void (*Pause)(CallbackCompositor&);
    };
    const Case cases[] = {
        // Focus lost, or a failure box left open: nothing is shown or read
        // for two seconds, so the last callback is read two seconds late.
        {"a 2 s pause", [](CallbackCompositor& c) { c.nowNs += 2'000'000'000; }},
        {"a 3 s pause", [](CallbackCompositor& c) { c.nowNs += 3'000'000'000; }},
        // Hidden: no callback comes; each show waits its tenth of a second.
        {"hidden for a second",
         [](CallbackCompositor& c) {
             c.hidden = true;
             c.Frames(10);
             EXPECT_FALSE(c.timing.Timed(c.nowNs));
             c.hidden = false;
         }},
        // One frame that takes a quarter of a second.
        {"a long frame", [](CallbackCompositor& c) { c.Frame(250'000'000); }},
        // Callbacks that come a while after their frame (a busy compositor).
        {"a slow queue", [](CallbackCompositor& c) { c.nowNs += 400'000'000; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        CallbackCompositor c;
        c.Frames(60);
        ASSERT_TRUE(c.timing.FrameTimed(c.nowNs));
        const std::uint64_t period = c.timing.PeriodNs();
        k.Pause(c);
        const std::size_t back = c.timedShows.size();
        c.Frames(20);
        EXPECT_FALSE(c.timing.FrameTimesGivenUp());
        EXPECT_TRUE(c.timing.FrameTimed(c.nowNs));
        EXPECT_LE(c.ShowsUntilTimedAgain(back), 3u);
        EXPECT_NEAR(static_cast<double>(c.timing.PeriodNs()), static_cast<double>(period), 60'000.0);
    }
}

TEST(CompositorTiming, FrameTimesAreGivenUpOnlyOnSeveralFreshCallbacksInARowThatDisagree)
{
    // Another clock: the compositor's milliseconds since its own start.
    CallbackCompositor other;
    other.theirClockBehindNs = 900'000'000'000;
    other.Frames(2);
    EXPECT_FALSE(other.timing.FrameTimesGivenUp()) << "one or two may be a coincidence";
    other.Frames(CompositorTiming::DisagreeingToGiveUp);
    EXPECT_TRUE(other.timing.FrameTimesGivenUp());
    other.Frames(40);
    EXPECT_FALSE(other.timing.Timed(other.nowNs));

    // Our clock, with two odd ones between: kept.
    CallbackCompositor ours;
    ours.Frames(20);
    for (int i = 0; i < CompositorTiming::DisagreeingToGiveUp - 1; ++i)
        ours.timing.FrameDone(ours.nowNs, 0, 7, ours.nowNs + 1'000'000);
    ours.Frames(5);
    for (int i = 0; i < CompositorTiming::DisagreeingToGiveUp - 1; ++i)
        ours.timing.FrameDone(ours.nowNs, 0, 7, ours.nowNs + 1'000'000);
    ours.Frames(5);
    EXPECT_FALSE(ours.timing.FrameTimesGivenUp());
    EXPECT_TRUE(ours.timing.FrameTimed(ours.nowNs));

    // Stale ones say nothing, whatever their times: read two seconds after
    // their commit, one of another clock counts as no evidence.
    for (int i = 0; i < 10; ++i)
        ours.timing.FrameDone(ours.nowNs - 2'000'000'000, 0, 7, ours.nowNs);
    EXPECT_FALSE(ours.timing.FrameTimesGivenUp());
    EXPECT_TRUE(ours.timing.FrameTimed(ours.nowNs));
}

TEST(CompositorTiming, ALateCallbackMovesTheLatchEarlierAndManyOnTimeMoveItBack)
{
    CallbackCompositor c;
    c.Frames(20);
    ASSERT_EQ(c.timing.LatchNs(), CompositorTiming::FirstLatchNs);
    // Each picture expected at a refresh comes at the one after, frame after frame.
    std::uint64_t frame = c.NextFrame(c.nowNs);
    const auto late = [&c, &frame](int n) {
        for (int i = 0; i < n; ++i) {
            const std::uint64_t expected = frame;
            frame += CallbackCompositor::Period;
            c.nowNs = frame + 100'000;
            c.timing.FrameDone(c.nowNs - 10'000'000, expected, static_cast<std::uint32_t>(frame / 1'000'000),
                               c.nowNs);
        }
    };
    late(3);
    EXPECT_EQ(c.timing.LatchNs(), CompositorTiming::FirstLatchNs + 3 * CompositorTiming::LatchStepNs);
    // Never beyond half a period, however often.
    late(40);
    EXPECT_LE(c.timing.LatchNs(), CallbackCompositor::Period / 2);
    EXPECT_GE(c.timing.LatchNs(), CallbackCompositor::Period / 2 - CompositorTiming::LatchStepNs);
    const std::uint64_t wide = c.timing.LatchNs();
    c.Frames(CompositorTiming::OnTimeToNarrow + 5);
    EXPECT_EQ(c.timing.LatchNs(), wide - CompositorTiming::LatchStepNs);
}

// A picture shown many refreshes after it was expected waited for the
// window to be shown again (or for a stalled machine), within the time a
// callback is still fresh: that is no lateness of the compositor's, and
// the latch stays, however often it happens; one a refresh late still
// counts. The same for presentation times.
TEST(CompositorTiming, APictureShownManyRefreshesLateMovesNoLatch)
{
    struct Case {
        std::uint64_t LateRefreshes;
        std::uint64_t LatchAfter;
    };
    const std::uint64_t period = CallbackCompositor::Period;
    for (const Case k :
         {Case{1, CompositorTiming::FirstLatchNs + CompositorTiming::LatchStepNs},
          Case{platform::present::MaxFramesInAGap,
               CompositorTiming::FirstLatchNs + CompositorTiming::LatchStepNs},
          Case{platform::present::MaxFramesInAGap + 1, CompositorTiming::FirstLatchNs},
          Case{12, CompositorTiming::FirstLatchNs}, Case{28, CompositorTiming::FirstLatchNs}}) {
        SCOPED_TRACE(k.LateRefreshes);
        CallbackCompositor c;
        c.Frames(20);
        ASSERT_TRUE(c.timing.FrameTimed(c.nowNs));
        const std::uint64_t expected = c.NextFrame(c.nowNs);
        const std::uint64_t frame = expected + k.LateRefreshes * period;
        c.nowNs = frame + 100'000;
        c.timing.FrameDone(expected - 5'000'000, expected, static_cast<std::uint32_t>(frame / 1'000'000),
                           c.nowNs);
        EXPECT_EQ(c.timing.LatchNs(), k.LatchAfter) << "frame callbacks";

        CompositorTiming shown;
        shown.OffersPresentation(true);
        shown.Presented(0, 100 * period, period);
        shown.Presented(101 * period, (101 + k.LateRefreshes) * period, period);
        EXPECT_EQ(shown.LatchNs(), k.LatchAfter) << "presentation times";
    }
}

TEST(CompositorTiming, PresentationTimesTakeOverAndThreeDroppedInARowEndThem)
{
    CompositorTiming timing;
    timing.OffersPresentation(true);
    const std::uint64_t p = 16'666'667, t0 = 2'000'000'000;
    EXPECT_TRUE(timing.PlanShow(t0, false).AskFeedback);
    EXPECT_FALSE(timing.PresentationTimed());
    timing.Presented(0, t0, p);
    ASSERT_TRUE(timing.PresentationTimed());
    EXPECT_EQ(timing.PeriodNs(), p);
    EXPECT_EQ(timing.ToDeadlineNs(t0 + 1'000), p - CompositorTiming::FirstLatchNs - 1'000);
    CompositorTiming::Plan plan = timing.PlanShow(t0 + 1'000, false);
    EXPECT_FALSE(plan.WaitForCallbacks);
    EXPECT_FALSE(plan.AskCallback) << "the presentation times keep the grid";
    EXPECT_EQ(plan.FeedbackExpectedNs, t0 + p);
    EXPECT_TRUE(timing.PlanShow(t0 + 1'000, true).Skip);
    for (int i = 0; i < CompositorTiming::DroppedInARow; ++i)
        timing.Discarded();
    EXPECT_FALSE(timing.PresentationTimed());
    EXPECT_TRUE(timing.PlanShow(t0 + 1'000, false).WaitForCallbacks);
    timing.Presented(0, t0 + 10 * p, p);
    EXPECT_TRUE(timing.PresentationTimed());
}

TEST(CompositorTiming, FeedbackNeverAnsweredIsGivenUpAndNoLongerAsked)
{
    struct Case {
        bool EverAnswered;
        std::size_t Awaited, GivenUp;
        bool AsksAfter;
    };
    const Case cases[] = {
        {false, CompositorTiming::FeedbacksAwaited - 1, 0, true},
        {false, CompositorTiming::FeedbacksAwaited, CompositorTiming::FeedbacksAwaited, false},
        {true, CompositorTiming::FeedbacksAwaited - 1, 0, true},
        {true, CompositorTiming::FeedbacksAwaited, 1, true},
        {true, CompositorTiming::FeedbacksAwaited + 3, 4, true},
    };
    for (const Case& c : cases) {
        CompositorTiming timing;
        timing.OffersPresentation(true);
        if (c.EverAnswered)
            timing.Presented(0, 1'000'000'000, 16'666'667);
        EXPECT_EQ(timing.FeedbacksToGiveUp(c.Awaited), c.GivenUp) << c.Awaited << " " << c.EverAnswered;
        EXPECT_EQ(timing.AsksFeedback(), c.AsksAfter) << c.Awaited << " " << c.EverAnswered;
    }
    EXPECT_FALSE(CompositorTiming{}.AsksFeedback()) << "not offered";
}

} // namespace
