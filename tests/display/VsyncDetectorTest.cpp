// The judgement of whether presents wait for the refresh, from when they are
// made and when they return.

#include <algorithm>
#include <cstdint>

#include <gtest/gtest.h>

#include "display/VsyncDetector.h"

namespace {

using display::VsyncDetector;
using State = VsyncDetector::State;

enum class Display { Waits, ReturnsAtOnce };
constexpr Display Waits = Display::Waits;
constexpr Display AtOnce = Display::ReturnsAtOnce;

// A run of presents on a display whose refreshes come every periodUs.
struct Presents {
    VsyncDetector vsync;
    std::uint64_t nowUs = 100'000;

    // Ticks back to back: workUs of drawing, then a present that waits for
    // the next refresh (blocking) or takes presentUs.
    void BackToBack(int count, std::uint64_t workUs, std::uint64_t periodUs, Display display,
                    std::uint64_t presentUs = 200)
    {
        for (int i = 0; i < count; ++i) {
            nowUs += workUs;
            const std::uint64_t call = nowUs;
            nowUs = display == Waits ? (nowUs / periodUs + 1) * periodUs : nowUs + presentUs;
            vsync.Presented(call, nowUs);
        }
    }
    // Ticks begun a margin before the refresh the grid predicts.
    void LateStart(int count, std::uint64_t marginUs, std::uint64_t workUs, std::uint64_t periodUs,
                   Display display)
    {
        for (int i = 0; i < count; ++i) {
            // A tick already due goes at once.
            nowUs = std::max(nowUs, vsync.NextRefreshUs(nowUs) - marginUs) + workUs;
            const std::uint64_t call = nowUs;
            nowUs = display == Waits ? (nowUs / periodUs + 1) * periodUs : nowUs + 150;
            vsync.Presented(call, nowUs);
        }
    }
};

TEST(VsyncDetector, PresentsThatWaitForTheRefreshAreSeenAndTheirPeriodMeasured)
{
    struct Case {
        int ReportedHz;
        std::uint64_t TruePeriodUs, WorkUs;
    };
    // The reported rate is only a guide: a compositor's 16.2 ms callbacks
    // and a 59.94 Hz monitor both say 60.
    for (const Case c :
         {Case{60, 16'200, 2'000}, Case{60, 16'683, 500}, Case{75, 13'333, 6'000}, Case{144, 6'944, 1'000}}) {
        Presents run;
        run.vsync.Measure(c.ReportedHz);
        EXPECT_EQ(run.vsync.Current(), State::Measuring);
        run.BackToBack(1 + VsyncDetector::JudgedPresents, c.WorkUs, c.TruePeriodUs, Waits);
        ASSERT_EQ(run.vsync.Current(), State::Blocks) << c.TruePeriodUs;
        EXPECT_EQ(run.vsync.PeriodUs(), c.TruePeriodUs);
        EXPECT_EQ(run.vsync.NextRefreshUs(run.nowUs), run.nowUs + c.TruePeriodUs);
        // Begun late, a present waits only the rest of the way: still blocking,
        // on the real grid, for many seconds.
        run.LateStart(600, 1'500, 1'000, c.TruePeriodUs, Waits);
        EXPECT_EQ(run.vsync.Current(), State::Blocks) << c.TruePeriodUs;
        EXPECT_EQ(run.vsync.NextRefreshUs(run.nowUs) % c.TruePeriodUs, 0u) << c.TruePeriodUs;
    }
}

TEST(VsyncDetector, AProbeAfterTheVerdictSeesWhatAPresentCostsBesidesItsWait)
{
    Presents run;
    run.vsync.Measure(60);
    run.BackToBack(1 + VsyncDetector::JudgedPresents, 1'000, 16'200, Waits);
    ASSERT_TRUE(run.vsync.Probing());
    EXPECT_EQ(run.vsync.PresentCostUs(), 0u);
    // Made just after a refresh, the present does not wait: 6 ms of its own work.
    const std::uint64_t call = run.vsync.NextRefreshUs(run.nowUs) + 1'000;
    run.vsync.Presented(call, call + 6'000);
    EXPECT_FALSE(run.vsync.Probing());
    EXPECT_EQ(run.vsync.PresentCostUs(), 6'000u);
    EXPECT_EQ(run.vsync.Current(), State::Blocks) << "the probe is not a judgement";
}

TEST(VsyncDetector, PresentsThatReturnAtOnceAreNotBelieved)
{
    for (const std::uint64_t workUs : {1'000u, 15'000u, 40'000u}) {
        Presents run;
        run.vsync.Measure(60);
        run.BackToBack(1 + 2 * VsyncDetector::JudgedPresents, workUs, 16'667, AtOnce);
        EXPECT_EQ(run.vsync.Current(), State::DoesNotBlock) << workUs;
        EXPECT_EQ(run.vsync.NextRefreshUs(run.nowUs), 0u);
    }
    // Presents that cost a lot of work of their own but come too often are
    // not waits for the refresh either.
    Presents run;
    run.vsync.Measure(60);
    run.BackToBack(1 + 2 * VsyncDetector::JudgedPresents, 1'000, 16'667, AtOnce, 8'000);
    EXPECT_EQ(run.vsync.Current(), State::DoesNotBlock);
}

TEST(VsyncDetector, PresentsThatStopWaitingAreSeenWithinAFewFrames)
{
    Presents run;
    run.vsync.Measure(60);
    run.BackToBack(1 + VsyncDetector::JudgedPresents, 2'000, 16'200, Waits);
    run.LateStart(100, 1'500, 800, 16'200, Waits);
    ASSERT_EQ(run.vsync.Current(), State::Blocks);
    // Two that return at once are not enough; five are.
    run.LateStart(2, 1'500, 800, 16'200, AtOnce);
    EXPECT_EQ(run.vsync.Current(), State::Blocks);
    run.LateStart(3, 1'500, 800, 16'200, AtOnce);
    EXPECT_EQ(run.vsync.Current(), State::DoesNotBlock);
    EXPECT_EQ(run.vsync.PeriodUs(), 16'666u) << "back to the reported rate";
}

TEST(VsyncDetector, AfterThePacingIsOursPresentsThatWaitAgainStartANewMeasurement)
{
    Presents run;
    run.vsync.TakeAsFree(60, VsyncDetector::Watch::ForBlocking);
    // Quick presents: nothing to see.
    run.BackToBack(3 * VsyncDetector::JudgedPresents, 16'000, 16'667, AtOnce);
    EXPECT_EQ(run.vsync.Current(), State::DoesNotBlock);
    // Presents that take a good part of the period, as when our sleep and a
    // real wait for the refresh are stacked.
    run.BackToBack(VsyncDetector::JudgedPresents, 12'000, 16'667, AtOnce, 6'000);
    EXPECT_EQ(run.vsync.Current(), State::Measuring);

    // Where the show cannot wait at all, nothing is watched.
    Presents unwatched;
    unwatched.vsync.TakeAsFree(60, VsyncDetector::Watch::No);
    unwatched.BackToBack(3 * VsyncDetector::JudgedPresents, 2'000, 16'667, AtOnce, 14'000);
    EXPECT_EQ(unwatched.vsync.Current(), State::DoesNotBlock);
}

TEST(VsyncDetector, ADisplayThatOnlyLooksBlockedIsMeasuredAgainLessAndLessOften)
{
    // Slow presents that return at once are measured, not believed, and the
    // next measurement waits longer each time.
    Presents run;
    run.vsync.TakeAsFree(60, VsyncDetector::Watch::ForBlocking);
    int measurements = 0;
    for (int i = 0; i < 1'000; ++i) {
        run.BackToBack(1, 1'000, 16'667, AtOnce, 6'000);
        if (run.vsync.Current() == State::Measuring) {
            ++measurements;
            run.BackToBack(2 * VsyncDetector::JudgedPresents, 1'000, 16'667, AtOnce, 6'000);
            ASSERT_EQ(run.vsync.Current(), State::DoesNotBlock);
        }
    }
    EXPECT_GE(measurements, 2);
    EXPECT_LE(measurements, 6);
}

TEST(VsyncDetector, AGapBetweenPresentsSaysNothing)
{
    Presents run;
    run.vsync.Measure(50);
    run.BackToBack(1 + VsyncDetector::JudgedPresents - 2, 2'000, 20'000, Waits);
    // Inactive for a second, then two more blocking presents settle it.
    run.nowUs += 1'000'000;
    run.BackToBack(1, 2'000, 20'000, Waits);
    EXPECT_EQ(run.vsync.Current(), State::Measuring);
    run.BackToBack(2, 2'000, 20'000, Waits);
    EXPECT_EQ(run.vsync.Current(), State::Blocks);
}

} // namespace
