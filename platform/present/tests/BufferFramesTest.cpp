// What each of several buffers owes before it is shown again, and which of
// them takes the next picture.

#include <gtest/gtest.h>

#include "platform/present/BufferFrames.h"

namespace {

using platform::present::BufferTurns;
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

TEST(BufferTurns, TheFirstFreeBufferThenANewOneThenAWait)
{
    using Step = BufferTurns::Step;
    struct Case {
        const char* Name;
        int Most;
        std::vector<bool> Held; // the buffers made, and whether the compositor holds each
        Step What;
        int Buffer;
    };
    const Case cases[] = {
        {"none made yet", 4, {}, Step::Make, 0},
        {"the only one is free", 4, {false}, Step::Use, 0},
        {"the first free one, not the newest", 4, {true, false, false}, Step::Use, 1},
        {"all held, room for more", 4, {true, true, true}, Step::Make, 3},
        {"all held, no room", 4, {true, true, true, true}, Step::Wait, -1},
        {"one at most, held", 1, {true}, Step::Wait, -1},
        {"no room asked for is room for one", 0, {}, Step::Make, 0},
    };
    for (const Case& c : cases) {
        BufferTurns turns(c.Most);
        for (std::size_t i = 0; i < c.Held.size(); ++i) {
            turns.Added();
            if (c.Held[i])
                turns.Held(static_cast<int>(i));
        }
        const BufferTurns::Next next = turns.Pick();
        EXPECT_EQ(next.What, c.What) << c.Name;
        EXPECT_EQ(next.Buffer, c.Buffer) << c.Name;
    }
}

TEST(BufferTurns, ACompositorThatGivesEachBackWhenTheNextReplacesItNeedsTwo)
{
    BufferTurns turns(4);
    int shown = -1;
    int made = 0;
    for (int picture = 0; picture < 10; ++picture) {
        BufferTurns::Next next = turns.Pick();
        if (next.What == BufferTurns::Step::Make) {
            turns.Added();
            ++made;
        }
        ASSERT_NE(next.What, BufferTurns::Step::Wait) << picture;
        EXPECT_NE(next.Buffer, shown) << "the buffer on the screen is never written";
        turns.Held(next.Buffer);
        turns.Released(shown);
        shown = next.Buffer;
    }
    EXPECT_EQ(made, 2);
    EXPECT_EQ(turns.Count(), 2);
    // Gone with the output's size: a release of one of them changes nothing.
    turns.Clear();
    turns.Released(1);
    EXPECT_EQ(turns.Count(), 0);
    EXPECT_EQ(turns.Pick().What, BufferTurns::Step::Make);
}

} // namespace
