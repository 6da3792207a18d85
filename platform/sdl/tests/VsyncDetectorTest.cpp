// The measurement of whether presents wait for the refresh, on the fake clock.

#include <gtest/gtest.h>

#include "platform/fake/FakePlatform.h"
#include "platform/sdl/VsyncDetector.h"

namespace {

using platform::sdl::VsyncDetector;

constexpr std::uint64_t PeriodUs = 16'667; // 60 Hz

// Frames of `workUs` drawing, then a present that takes `presentUs`.
void Frames(platform::fake::FakeClock& clock, VsyncDetector& vsync, int count, std::uint64_t workUs,
            std::uint64_t presentUs)
{
    for (int i = 0; i < count; ++i) {
        clock.nowUs += workUs;
        vsync.PresentStarts();
        clock.nowUs += presentUs;
        vsync.PresentEnded();
    }
}

TEST(VsyncDetector, PresentsThatBlockForTheRefreshTurnPacingOff)
{
    platform::fake::FakeClock clock;
    VsyncDetector vsync(clock, 60);
    EXPECT_TRUE(vsync.Measuring());
    EXPECT_TRUE(vsync.Blocks()) << "nothing else paces the presents being measured";
    // Real vsync: 2 ms of drawing, the present waits out the rest of the period.
    Frames(clock, vsync, 1 + VsyncDetector::Window, 2'000, PeriodUs - 2'000);
    EXPECT_FALSE(vsync.Measuring());
    EXPECT_TRUE(vsync.Blocks());
    // SDL's stand-in, a 16 ms sleep, throttles as well.
    vsync.Reset(60);
    Frames(clock, vsync, 1 + VsyncDetector::Window, 500, 16'000);
    EXPECT_TRUE(vsync.Blocks());
}

TEST(VsyncDetector, PresentsThatReturnAtOnceKeepThePacing)
{
    for (const std::uint64_t workUs : {1'000u, 15'000u, 40'000u}) {
        platform::fake::FakeClock clock;
        VsyncDetector vsync(clock, 60);
        Frames(clock, vsync, 1 + VsyncDetector::Window, workUs, 300);
        EXPECT_FALSE(vsync.Measuring()) << workUs;
        EXPECT_FALSE(vsync.Blocks()) << workUs;
        // Once pacing, the presents measure nothing: it stays on.
        Frames(clock, vsync, 3 * VsyncDetector::Window, 2'000, PeriodUs - 2'000);
        EXPECT_FALSE(vsync.Blocks()) << workUs;
    }
}

TEST(VsyncDetector, WithoutASwapIntervalThereIsNothingToMeasure)
{
    platform::fake::FakeClock clock;
    VsyncDetector vsync(clock, 60);
    vsync.Disbelieve();
    EXPECT_FALSE(vsync.Blocks());
    // SDL's stand-in sleeps would look like blocking: they are not believed.
    Frames(clock, vsync, 2 * VsyncDetector::Window, 500, 16'000);
    EXPECT_FALSE(vsync.Blocks());
    vsync.Reset(60);
    EXPECT_TRUE(vsync.Measuring());
}

TEST(VsyncDetector, PresentsThatStopBlockingTurnPacingBackOn)
{
    platform::fake::FakeClock clock;
    VsyncDetector vsync(clock, 60);
    Frames(clock, vsync, 1 + VsyncDetector::Window, 2'000, PeriodUs - 2'000);
    ASSERT_TRUE(vsync.Blocks());
    // A few presents that do not wait are not enough...
    Frames(clock, vsync, 3, 1'000, 200);
    EXPECT_TRUE(vsync.Blocks());
    // ...half of the last ones are.
    Frames(clock, vsync, 2, 1'000, 200);
    EXPECT_FALSE(vsync.Blocks());
}

TEST(VsyncDetector, AGapBetweenPresentsSaysNothing)
{
    platform::fake::FakeClock clock;
    VsyncDetector vsync(clock, 50);
    Frames(clock, vsync, 1 + VsyncDetector::Window - 2, 2'000, 18'000);
    // Inactive for a second, then two more blocking presents settle it.
    clock.nowUs += 1'000'000;
    Frames(clock, vsync, 1, 2'000, 18'000);
    EXPECT_TRUE(vsync.Measuring());
    Frames(clock, vsync, 2, 2'000, 18'000);
    EXPECT_FALSE(vsync.Measuring());
    EXPECT_TRUE(vsync.Blocks());
}

} // namespace
