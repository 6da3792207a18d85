// What each of several buffers owes before it is shown again.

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

} // namespace
