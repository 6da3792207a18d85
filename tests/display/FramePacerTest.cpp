// The display's pacing to the refresh, on the fake clock.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "base/FrameSchedule.h"
#include "display/FramePacer.h"
#include "platform/fake/FakePlatform.h"

namespace {

TEST(NextRefreshBoundary, Grid)
{
    struct Case {
        std::uint64_t Origin, Now;
        int Rate;
        std::uint64_t Expected;
    };
    const Case cases[] = {
        // clang-format off
        {0, 0, 60, 16667},           {0, 16666, 60, 16667},      {0, 16667, 60, 33334},
        {1000, 1000, 60, 17667},     {0, 1'000'000, 60, 1'016'667},
        {0, 999'999, 60, 1'000'000}, {0, 0, 0, 16667}, // unknown rate: 60 Hz
        {0, 5, 100, 10000},          {0, 3'000'000'000, 75, 3'000'013'334},
        // clang-format on
    };
    for (const Case& c : cases)
        EXPECT_EQ(display::NextRefreshBoundary(c.Origin, c.Now, c.Rate), c.Expected)
            << c.Origin << " " << c.Now << " " << c.Rate;
}

platform::RefreshFacts Facts(platform::RefreshTie pace = platform::RefreshTie::Free, int rate = 60)
{
    return {pace, rate, 0};
}

struct PacedRun {
    platform::fake::FakeClock clock;
    display::FramePacer pacer{clock};
    std::vector<std::uint64_t> shownAt;

    // One frame: the work of the tick, then the wait, then the show.
    void Frame(std::uint64_t workUs, int rate = 60, platform::RefreshTie pace = platform::RefreshTie::Free)
    {
        clock.nowUs += workUs;
        pacer.Wait(Facts(pace, rate));
        shownAt.push_back(clock.nowUs);
        pacer.Shown();
    }
};

TEST(FramePacer, NoDriftOverManyFrames)
{
    PacedRun run;
    run.clock.nowUs = 123;
    for (int i = 0; i < 6001; ++i)
        run.Frame(2000);
    // Frame 0 lays the grid; frame n shows on boundary n, exactly.
    EXPECT_EQ(run.shownAt[0], 2123u);
    EXPECT_EQ(run.shownAt[6000], 2123u + 100'000'000u);
    for (std::size_t n = 1; n < run.shownAt.size(); ++n)
        ASSERT_EQ(run.shownAt[n], display::NextRefreshBoundary(2123, run.shownAt[n - 1], 60)) << n;
    EXPECT_GT(run.clock.Sleeps, 5999); // it slept rather than spun
}

TEST(FramePacer, NoCatchUpBurstAfterAStall)
{
    PacedRun run;
    run.Frame(0);
    run.Frame(0);
    run.Frame(250'000); // a quarter-second stall
    run.Frame(0);
    run.Frame(0);
    // The stalled frame goes as soon as it is drawn, in the refresh begun
    // last; every frame after it still waits for a boundary of its own.
    EXPECT_EQ(run.shownAt[2], 266'667u);
    for (std::size_t n = 3; n < run.shownAt.size(); ++n)
        EXPECT_GE(run.shownAt[n] - run.shownAt[n - 1], 16666u) << n;
    EXPECT_EQ(run.shownAt[3], 283'334u);
}

TEST(FramePacer, NoWaitWhereNobodyPacesOrWhileShowsAreMeasured)
{
    PacedRun run;
    for (int i = 0; i < 10; ++i)
        run.Frame(100, 60, platform::RefreshTie::Unpaced);
    EXPECT_EQ(run.clock.Sleeps, 0);
    EXPECT_EQ(run.clock.nowUs, 1000u);
    // Shows that may wait are measured first, unpaced.
    PacedRun measured;
    for (int i = 0; i < display::VsyncDetector::JudgedPresents; ++i)
        measured.Frame(100, 60, platform::RefreshTie::MayWait);
    EXPECT_EQ(measured.clock.Sleeps, 0);
    EXPECT_EQ(measured.pacer.Vsync().Current(), display::VsyncDetector::State::Measuring);
    // They returned at once: from now on the pacer paces.
    for (int i = 0; i <= display::VsyncDetector::JudgedPresents + 1; ++i)
        measured.Frame(100, 60, platform::RefreshTie::MayWait);
    EXPECT_EQ(measured.pacer.Vsync().Current(), display::VsyncDetector::State::DoesNotBlock);
    EXPECT_GT(measured.clock.Sleeps, 0);
}

TEST(FramePacer, SlowFramesAreNotHeldBackFurther)
{
    // Work longer than one refresh: each frame's refresh has begun by the
    // time it is drawn, so it goes at once, and no refresh holds two.
    PacedRun run;
    run.Frame(0);
    for (int i = 0; i < 6; ++i)
        run.Frame(20'000);
    EXPECT_EQ(run.clock.Sleeps, 0);
    for (std::size_t n = 1; n < run.shownAt.size(); ++n) {
        EXPECT_EQ(run.shownAt[n], 20'000 * n) << n;
        EXPECT_GT(display::LatestRefreshBoundary(0, run.shownAt[n], 60),
                  display::LatestRefreshBoundary(0, run.shownAt[n - 1], 60))
            << n;
    }
}

TEST(FramePacer, AStoppedClockCannotHangTheWait)
{
    struct StuckClock : platform::IClock {
        std::uint32_t Milliseconds() override { return 0; }
        std::uint64_t Microseconds() override { return 0; }
        void SleepMicroseconds(std::uint64_t) override { ++sleeps; }
        int sleeps = 0;
    } clock;
    display::FramePacer pacer(clock);
    pacer.Wait(Facts());
    pacer.Wait(Facts());
    EXPECT_LE(clock.sleeps, 8);
}

} // namespace

namespace {

TEST(TickSchedule, TickStartsTheMarginBeforeTheBoundary)
{
    struct Case {
        std::uint64_t Boundary, Margin, Expected;
    };
    for (const Case c : {Case{16667, 6000, 10667}, Case{16667, 0, 16667}, Case{5000, 6000, 0},
                         Case{6000, 6000, 0}, Case{3'000'016'667, 2000, 3'000'014'667}})
        EXPECT_EQ(display::TickStartFor(c.Boundary, c.Margin), c.Expected) << c.Boundary << " " << c.Margin;
}

TEST(TickSchedule, TheMarginWidensAtOnceAndNarrowsSlowlyWithinBounds)
{
    using display::TickMargin;
    struct Step {
        std::uint64_t CostUs;
        int Times;
        std::uint64_t MarginAfter;
    };
    // Starting from the safe initial margin.
    const Step steps[] = {
        {500, 1, TickMargin::InitialUs - TickMargin::NarrowStepUs}, // quick: a step narrower
        {500, 200, 500 + TickMargin::AllowanceUs},                  // what quick ticks cost
        {0, 200, TickMargin::MinUs},                                // never below the least
        {4000, 1, 4000 + TickMargin::AllowanceUs},                  // late: wider at once
        {500, 10, 4000 + TickMargin::AllowanceUs - 10 * TickMargin::NarrowStepUs},
        {50'000, 1, TickMargin::MaxUs}, // never above the most
        {500, 1, TickMargin::MaxUs - TickMargin::NarrowStepUs},
    };
    TickMargin margin;
    EXPECT_EQ(margin.Us(), TickMargin::InitialUs);
    for (const Step& s : steps) {
        for (int i = 0; i < s.Times; ++i)
            margin.Record(s.CostUs);
        EXPECT_EQ(margin.Us(), s.MarginAfter) << s.CostUs << " x" << s.Times;
    }
    // A run of dearer ticks holds the margin at their high percentile.
    for (int i = 0; i < 200; ++i)
        margin.Record(i % 10 == 0 ? 3000 : 1000);
    EXPECT_EQ(margin.Us(), 3000 + TickMargin::AllowanceUs);
}

// The pacer's schedule on the fake clock: the clock waits until the tick is
// due, the tick works, the present waits the rest of the way.
struct ScheduledRun {
    platform::fake::FakeClock clock;
    display::FramePacer pacer{clock};
    std::vector<std::uint64_t> tickAt, shownAt;
    std::uint64_t goesOutUs = 0;

    // A show that may wait for the refresh waits as a compositor's frame
    // callback makes it: until the picture before has gone out at a refresh.
    void Frame(std::uint64_t workUs, platform::RefreshTie pace = platform::RefreshTie::Free,
               std::uint64_t showUs = 0, std::uint64_t wokeLateUs = 0)
    {
        const std::uint64_t due = pacer.NextTickDueUs(Facts(pace));
        clock.nowUs = std::max(clock.nowUs, due) + wokeLateUs;
        pacer.TickBegins();
        tickAt.push_back(clock.nowUs);
        clock.nowUs += workUs;
        pacer.Wait(Facts(pace));
        if (pace == platform::RefreshTie::MayWait) {
            clock.nowUs = std::max(clock.nowUs, goesOutUs);
            goesOutUs = display::NextRefreshBoundary(0, clock.nowUs, 60);
        }
        clock.nowUs += showUs;
        shownAt.push_back(clock.nowUs);
        pacer.Shown();
    }
};

TEST(TickSchedule, OnItsOwnGridEachTickBeginsAtItsRefreshAndIsShownWhenDrawn)
{
    ScheduledRun run;
    EXPECT_EQ(run.pacer.NextTickDueUs(Facts()), 0u) << "no refresh known yet: at once";
    run.Frame(300); // lays the grid at 300
    for (int i = 0; i < 300; ++i)
        run.Frame(700);
    for (std::size_t i = 1; i < run.tickAt.size(); ++i) {
        // No refresh of the screen's is known: the keys are read when the
        // grid's refresh begins and shown as soon as the picture is drawn.
        EXPECT_EQ(run.tickAt[i],
                  display::NextRefreshBoundary(300, std::max<std::uint64_t>(run.tickAt[i - 1], 300), 60))
            << i;
        EXPECT_EQ(run.shownAt[i] - run.tickAt[i], 700u) << i;
    }
    EXPECT_EQ(run.clock.Sleeps, 0) << "a tick on time never sleeps in its show";
    // The margin is learned all the same, for a way to the screen that has
    // refreshes to meet.
    EXPECT_EQ(run.pacer.Margin().Us(), 700 + display::TickMargin::AllowanceUs);

    // A tick that takes longer than a refresh is shown when it is drawn; the
    // next is due at the refresh after the one it was shown in.
    run.Frame(20'000);
    EXPECT_EQ(run.shownAt.back() - run.tickAt.back(), 20'000u);
    EXPECT_EQ(run.pacer.Margin().Us(), display::TickMargin::MaxUs) << "wider at once, within bounds";
    const std::uint64_t shown = run.shownAt.back();
    run.Frame(700);
    EXPECT_EQ(run.tickAt.back(), display::NextRefreshBoundary(300, shown, 60));
    // A tick that wakes before its refresh sleeps until then in its show.
    const std::uint64_t due = run.pacer.NextTickDueUs(Facts());
    run.clock.nowUs = due - 400;
    run.pacer.TickBegins();
    run.clock.nowUs += 100;
    run.pacer.Wait(Facts());
    EXPECT_EQ(run.clock.nowUs, due);
    run.pacer.Shown();
}

TEST(TickSchedule, AWakeUpThatComesLateCountsInTheMargin)
{
    ScheduledRun run;
    run.Frame(300);
    for (int i = 0; i < 100; ++i)
        run.Frame(300);
    ASSERT_EQ(run.pacer.Margin().Us(), display::TickMargin::MinUs + 300);
    // Quick work, but the clock's wait came back 2 ms after the tick was due:
    // the picture comes that much later, and the margin grows by the lateness.
    const std::uint64_t before = run.shownAt.back();
    run.Frame(300, platform::RefreshTie::Free, 0, 2000);
    EXPECT_GT(run.shownAt.back() - before, 16667u);
    EXPECT_EQ(run.pacer.Margin().Us(), 2300 + display::TickMargin::AllowanceUs);
    // A wake-up that is late within the margin costs no refresh.
    const std::uint64_t next = run.shownAt.back();
    run.Frame(300, platform::RefreshTie::Free, 0, 1000);
    EXPECT_LE(run.shownAt.back() - next, 16667u);
}

TEST(TickSchedule, WherePresentsBlockTheRefreshIsWhenTheyReturn)
{
    ScheduledRun run;
    const auto blocks = platform::RefreshTie::MayWait;
    // Measured first: ticks back to back.
    for (int i = 0; i <= display::VsyncDetector::JudgedPresents; ++i) {
        EXPECT_EQ(run.pacer.NextTickDueUs(Facts(blocks)), 0u) << i;
        run.Frame(400, blocks);
    }
    ASSERT_EQ(run.pacer.Vsync().Current(), display::VsyncDetector::State::Blocks);
    // Then one tick just after the next refresh, to see what a present costs
    // when it does not wait (nothing, here).
    const std::uint64_t refresh = run.shownAt.back();
    EXPECT_EQ(run.pacer.NextTickDueUs(Facts(blocks)),
              refresh + run.pacer.Vsync().PeriodUs() + display::ProbeLateUs);
    run.Frame(400, blocks);
    EXPECT_EQ(run.pacer.Vsync().PresentCostUs(), 0u);
    run.Frame(400, blocks);
    const std::uint64_t next = run.shownAt.back();
    EXPECT_EQ(run.pacer.NextTickDueUs(Facts(blocks)),
              next + run.pacer.Vsync().PeriodUs() - run.pacer.Margin().Us());
    for (int i = 0; i < 100; ++i)
        run.Frame(400, blocks);
    EXPECT_EQ(run.pacer.Vsync().Current(), display::VsyncDetector::State::Blocks);
    // The margin learns the work before the present, not the present's own wait.
    EXPECT_EQ(run.pacer.Margin().Us(), 400 + display::TickMargin::AllowanceUs);
    // The real refresh alternates 16,666 and 16,667 us: the grid is a
    // microsecond off at times.
    EXPECT_NEAR(static_cast<double>(run.shownAt.back() - run.tickAt.back()),
                400 + display::TickMargin::AllowanceUs, 1.0);
}

TEST(TickSchedule, AClockThatStandsStillGivesTheSameAnswer)
{
    ScheduledRun run;
    run.Frame(0);
    const std::uint64_t due = run.pacer.NextTickDueUs(Facts());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(run.pacer.NextTickDueUs(Facts()), due);
    EXPECT_EQ(due, 16667u) << "on its own grid, when the refresh begins";
    // Forgotten with the screen: at once again.
    run.pacer.Reset();
    EXPECT_EQ(run.pacer.NextTickDueUs(Facts()), 0u);
    // So is a new way to the screen.
    run.Frame(0);
    run.Frame(0);
    EXPECT_NE(run.pacer.NextTickDueUs(Facts()), 0u);
    EXPECT_EQ(run.pacer.NextTickDueUs({platform::RefreshTie::Free, 60, 1}), 0u);
}

} // namespace

namespace {

// A timed device's grid: refreshes at every multiple of periodUs.
platform::RefreshFacts TimedFacts(const platform::fake::FakeClock& clock, std::uint64_t periodUs)
{
    platform::RefreshFacts facts{platform::RefreshTie::Timed, 60, 0};
    facts.PeriodUs = periodUs;
    facts.NextRefreshInUs = (periodUs - clock.nowUs % periodUs) % periodUs;
    return facts;
}

TEST(FramePacer, TimedAimsEachPictureAtARefreshOfItsOwn)
{
    platform::fake::FakeClock clock;
    clock.AutoAdvanceUs = 0;
    display::FramePacer pacer{clock};
    const std::uint64_t period = 16'200;
    clock.nowUs = 5 * period + 3'000;
    // A new grid: the first tick is due at once, and its show does not sleep.
    EXPECT_EQ(pacer.NextTickDueUs(TimedFacts(clock, period)), 0u);
    pacer.TickBegins();
    clock.nowUs += 500;
    pacer.Wait(TimedFacts(clock, period));
    EXPECT_EQ(clock.Sleeps, 0);
    pacer.Shown();
    // Its picture went to the next refresh; the next tick is due a margin
    // before the one after, even when asked at once.
    const std::uint64_t due = pacer.NextTickDueUs(TimedFacts(clock, period));
    EXPECT_EQ(due, 7 * period - pacer.Margin().Us());
    clock.nowUs = due;
    pacer.TickBegins();
    clock.nowUs += 500;
    pacer.Wait(TimedFacts(clock, period));
    EXPECT_EQ(clock.Sleeps, 0);
    pacer.Shown();
    EXPECT_EQ(pacer.NextTickDueUs(TimedFacts(clock, period)), 8 * period - pacer.Margin().Us());
    // A picture shown early anyway waits until its refresh's picture is
    // beyond replacing, and then goes to the next one.
    clock.nowUs += 200;
    pacer.Wait(TimedFacts(clock, period));
    EXPECT_GE(clock.nowUs, 7 * period);
    EXPECT_LT(clock.nowUs, 8 * period);
    pacer.Shown();
    EXPECT_EQ(pacer.NextTickDueUs(TimedFacts(clock, period)), 9 * period - pacer.Margin().Us());
}

// After a pause in the ticks (the program active again after another was,
// a failure's box closed) the first tick is due at once, whatever the tie;
// the ticks after it keep to the refresh again.
TEST(FramePacer, AfterAPauseTheFirstTickIsDueAtOnceOnEveryTie)
{
    const std::uint64_t period = 16'200;
    for (const platform::RefreshTie tie :
         {platform::RefreshTie::Free, platform::RefreshTie::MayWait, platform::RefreshTie::Timed}) {
        SCOPED_TRACE(static_cast<int>(tie));
        platform::fake::FakeClock clock;
        clock.AutoAdvanceUs = 0;
        display::FramePacer pacer{clock};
        // A show that may wait waits as a compositor's frame callback makes
        // it: until the picture before has gone out at a refresh.
        std::uint64_t goesOutUs = 0;
        const auto facts = [&] {
            return tie == platform::RefreshTie::Timed ? TimedFacts(clock, period) : Facts(tie);
        };
        const auto frame = [&] {
            clock.nowUs = std::max(clock.nowUs, pacer.NextTickDueUs(facts()));
            pacer.TickBegins();
            clock.nowUs += 1'000;
            pacer.Wait(facts());
            if (tie == platform::RefreshTie::MayWait) {
                clock.nowUs = std::max(clock.nowUs, goesOutUs);
                goesOutUs = (clock.nowUs / period + 1) * period;
            }
            pacer.Shown();
        };
        for (int i = 0; i < 60; ++i)
            frame();
        ASSERT_NE(pacer.NextTickDueUs(facts()), 0u) << "settled on the refresh";
        for (const std::uint64_t pauseUs :
             {std::uint64_t{2'000'000}, std::uint64_t{3'000'000}, display::PauseUs + 1}) {
            clock.nowUs += pauseUs;
            EXPECT_EQ(pacer.NextTickDueUs(facts()), 0u) << pauseUs;
            frame();
            EXPECT_GT(pacer.NextTickDueUs(facts()), clock.nowUs) << "aimed at the refresh again";
            for (int i = 0; i < 5; ++i)
                frame();
        }
    }
}

TEST(FramePacer, TimedWithoutAPeriodIsPacedByItsOwnGrid)
{
    platform::fake::FakeClock clock;
    clock.AutoAdvanceUs = 0;
    display::FramePacer pacer{clock};
    platform::RefreshFacts facts{platform::RefreshTie::Timed, 60, 0};
    for (int i = 0; i < 10; ++i) {
        clock.nowUs += 1'000;
        pacer.Wait(facts);
        pacer.Shown();
    }
    EXPECT_GE(clock.nowUs, 9 * 16'666u);
    EXPECT_GT(clock.Sleeps, 0);
}

TEST(FramePacer, FramesTickOnceInEachRefreshThatBegan)
{
    platform::fake::FakeClock clock;
    display::FramePacer pacer(clock);
    platform::RefreshFacts facts{platform::RefreshTie::Frames, 60, 0};
    facts.Frame = 7;
    // A new way to the screen: the refreshes that began before it held no
    // tick of it, so the first tick waits for the next one.
    EXPECT_EQ(pacer.NextTickDueUs(facts), IFrameSchedule::AtNextRefresh);
    // The rate a browser reports is measured from its frames' times and
    // wavers on a busy machine: that starts nothing over.
    const int rates[] = {60, 61, 59, 0, 120, 60};
    for (std::uint32_t frame = 8; frame < 14; ++frame) {
        facts.Frame = frame;
        facts.RateHz = rates[frame - 8];
        EXPECT_EQ(pacer.NextTickDueUs(facts), 0u) << "refresh " << frame << " began: due at once";
        pacer.TickBegins();
        clock.nowUs += 3000;
        pacer.Wait(facts);
        EXPECT_EQ(clock.Sleeps, 0) << "the picture goes into the refresh it was drawn in";
        pacer.Shown();
        // However often it is asked (events handled meanwhile, time passing),
        // no second tick in the same refresh.
        for (int ask = 0; ask < 3; ++ask) {
            clock.nowUs += 20000;
            EXPECT_EQ(pacer.NextTickDueUs(facts), IFrameSchedule::AtNextRefresh) << "refresh " << frame;
        }
    }
    // Refreshes it missed are not caught up: one tick for the latest.
    facts.Frame = 20;
    EXPECT_EQ(pacer.NextTickDueUs(facts), 0u);
    pacer.TickBegins();
    EXPECT_EQ(pacer.NextTickDueUs(facts), IFrameSchedule::AtNextRefresh);
    // The count wraps.
    facts.Path = 1;
    facts.Frame = UINT32_MAX;
    EXPECT_EQ(pacer.NextTickDueUs(facts), IFrameSchedule::AtNextRefresh);
    facts.Frame = 0;
    EXPECT_EQ(pacer.NextTickDueUs(facts), 0u);
}

} // namespace
