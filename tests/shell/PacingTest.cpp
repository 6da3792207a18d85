// The display's pacing to the refresh, on the fake clock.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "platform/fake/FakePlatform.h"
#include "shell/Pacing.h"

namespace {

TEST(NextRefreshBoundary, Grid)
{
    struct Case {
        std::uint64_t Origin, Now;
        int Rate;
        std::uint64_t Expected;
    };
    const Case cases[] = {
        {0, 0, 60, 16667},           {0, 16666, 60, 16667},      {0, 16667, 60, 33334},
        {1000, 1000, 60, 17667},     {0, 1'000'000, 60, 1'016'667},
        {0, 999'999, 60, 1'000'000}, {0, 0, 0, 16667}, // unknown rate: 60 Hz
        {0, 5, 100, 10000},          {0, 3'000'000'000, 75, 3'000'013'334},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shell::NextRefreshBoundary(c.Origin, c.Now, c.Rate), c.Expected)
            << c.Origin << " " << c.Now << " " << c.Rate;
}

struct PacedRun {
    platform::fake::FakeClock clock;
    shell::TFramePacer pacer{clock};
    std::vector<std::uint64_t> shownAt;

    // One frame: the work of the tick, then the wait, then the show.
    void Frame(std::uint64_t workUs, int rate = 60,
               shell::PlatformPacing pacing = shell::PlatformPacing::DoesNotBlock)
    {
        clock.nowUs += workUs;
        pacer.Wait(rate, pacing);
        shownAt.push_back(clock.nowUs);
    }
};

TEST(TFramePacer, NoDriftOverManyFrames)
{
    PacedRun run;
    run.clock.nowUs = 123;
    for (int i = 0; i < 6001; ++i)
        run.Frame(2000);
    // Frame 0 lays the grid; frame n shows on boundary n, exactly.
    EXPECT_EQ(run.shownAt[0], 2123u);
    EXPECT_EQ(run.shownAt[6000], 2123u + 100'000'000u);
    for (std::size_t n = 1; n < run.shownAt.size(); ++n)
        ASSERT_EQ(run.shownAt[n], shell::NextRefreshBoundary(2123, run.shownAt[n - 1], 60)) << n;
    EXPECT_GT(run.clock.Sleeps, 5999); // it slept rather than spun
}

TEST(TFramePacer, NoCatchUpBurstAfterAStall)
{
    PacedRun run;
    run.Frame(0);
    run.Frame(0);
    run.Frame(250'000); // a quarter-second stall
    run.Frame(0);
    run.Frame(0);
    // After the stall every frame still waits for a boundary of its own.
    for (std::size_t n = 3; n < run.shownAt.size(); ++n)
        EXPECT_GE(run.shownAt[n] - run.shownAt[n - 1], 16666u) << n;
    EXPECT_EQ(run.shownAt[2], 283'334u); // the boundary after the stall ends
}

TEST(TFramePacer, NoWaitWhenThePlatformBlocks)
{
    PacedRun run;
    for (int i = 0; i < 10; ++i)
        run.Frame(100, 60, shell::PlatformPacing::Blocks);
    EXPECT_EQ(run.clock.Sleeps, 0);
    EXPECT_EQ(run.clock.nowUs, 1000u);
}

TEST(TFramePacer, SlowFramesAreNotHeldBackFurther)
{
    // Work longer than one refresh: each frame waits only for the boundary
    // after it, so the rate halves rather than drifting.
    PacedRun run;
    run.Frame(0);
    for (int i = 0; i < 4; ++i)
        run.Frame(20'000);
    for (std::size_t n = 1; n < run.shownAt.size(); ++n)
        EXPECT_EQ(run.shownAt[n], static_cast<std::uint64_t>((2 * n * 1'000'000 + 59) / 60)) << n;
}

TEST(TFramePacer, AStoppedClockCannotHangTheWait)
{
    struct StuckClock : platform::IClock {
        std::uint32_t Milliseconds() override { return 0; }
        std::uint64_t Microseconds() override { return 0; }
        void SleepMicroseconds(std::uint64_t) override { ++sleeps; }
        int sleeps = 0;
    } clock;
    shell::TFramePacer pacer(clock);
    pacer.Wait(60, shell::PlatformPacing::DoesNotBlock);
    pacer.Wait(60, shell::PlatformPacing::DoesNotBlock);
    EXPECT_LE(clock.sleeps, 8);
}

} // namespace
