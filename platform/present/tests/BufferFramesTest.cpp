// What each of several buffers owes before it is shown again, and the
// compositor's deadline for the next refresh.

#include <gtest/gtest.h>

#include "platform/present/BufferFrames.h"

namespace {

using platform::present::PixelRect;
using platform::present::StaleAreas;

bool Same(const std::vector<PixelRect>& a, const std::vector<PixelRect>& b) { return a == b; }

TEST(StaleAreas, EachBufferGetsWhatChangedSinceItWasLastWritten)
{
    StaleAreas areas(3);
    const PixelRect a{0, 0, 16, 8}, b{32, 8, 16, 8}, c{64, 16, 16, 8};
    // Never written: whole, each of them once.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(areas.Take(i, {}).Whole) << i;
    // Buffers 0 and 1 take turns while 2 stays with the compositor.
    StaleAreas::Owed owed = areas.Take(0, {a});
    EXPECT_FALSE(owed.Whole);
    EXPECT_TRUE(Same(owed.Rects, {a}));
    owed = areas.Take(1, {b});
    EXPECT_TRUE(Same(owed.Rects, {a, b})) << "buffer 1 missed a";
    owed = areas.Take(0, {c});
    EXPECT_TRUE(Same(owed.Rects, {b, c}));
    owed = areas.Take(2, {});
    EXPECT_TRUE(Same(owed.Rects, {a, b, c}));
    // Nothing changed and nothing owed: nothing to write.
    owed = areas.Take(2, {});
    EXPECT_FALSE(owed.Whole);
    EXPECT_TRUE(owed.Rects.empty());
}

TEST(StaleAreas, TooMuchOwedOrForgottenIsAWholeRepaint)
{
    StaleAreas areas(2);
    areas.Take(0, {});
    areas.Take(1, {});
    for (std::size_t i = 0; i <= StaleAreas::MaxOwed; ++i)
        areas.Take(0, {{0, 0, 1, 1}});
    EXPECT_TRUE(areas.Take(1, {}).Whole);
    EXPECT_FALSE(areas.Take(0, {}).Whole);
    areas.ForgetAll();
    EXPECT_TRUE(areas.Take(0, {}).Whole);
    EXPECT_TRUE(areas.Take(1, {}).Whole);
    // A buffer added owes everything; the others keep their debts; one
    // outside the set is owed nothing.
    areas.Resize(3);
    EXPECT_TRUE(areas.Take(2, {{0, 0, 1, 1}}).Whole);
    EXPECT_TRUE(Same(areas.Take(0, {}).Rects, {{0, 0, 1, 1}}));
    EXPECT_FALSE(areas.Take(5, {}).Whole);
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

TEST(FrameTimes, OnOurClockAndThePeriodTheySay)
{
    using platform::present::FrameTimeOnOurClock;
    const std::uint64_t now = 5'000'123'456'789; // 5,000,123 ms and a bit
    EXPECT_EQ(FrameTimeOnOurClock(now, 5'000'120), std::optional<std::uint64_t>(5'000'120'000'000));
    EXPECT_EQ(FrameTimeOnOurClock(now, 5'000'123), std::optional<std::uint64_t>(5'000'123'000'000));
    // The low 32 bits of the milliseconds, across their wrap.
    const std::uint64_t wrap = (std::uint64_t{1} << 32) * 1'000'000 + 3'000'000;
    EXPECT_EQ(FrameTimeOnOurClock(wrap, 0xFFFFFFFEu), std::optional<std::uint64_t>(wrap - 5'000'000));
    // Not a moment of the last second: another clock, or from the future.
    EXPECT_FALSE(FrameTimeOnOurClock(now, 4'000'000));
    EXPECT_FALSE(FrameTimeOnOurClock(now, 5'000'124));

    // sway's 16.2 ms frames, read in whole milliseconds, one of them missed.
    std::vector<std::uint64_t> times;
    for (int k = 0; k < 32; ++k)
        if (k != 20)
            times.push_back((1'000'000'000'000 + k * 16'200'000ull) / 1'000'000 * 1'000'000);
    const std::uint64_t period = platform::present::PeriodFromFrameTimes(times);
    EXPECT_NEAR(static_cast<double>(period), 16'200'000.0, 40'000.0);
    EXPECT_EQ(platform::present::PeriodFromFrameTimes({1, 2}), 0u);
}

} // namespace
