// The one record of whether a show is whole: each reason alone makes the
// show under way whole until a show reaches the screen, and only then do
// the changed rectangles suffice again.

#include <gtest/gtest.h>

#include "platform/present/Repaint.h"

namespace {

using platform::present::Extent;
using platform::present::Repaint;
using platform::present::Stale;

constexpr struct {
    Stale Why;
    const char* Name;
} Reasons[] = {
    {Stale::FirstShow, "the first show"},
    {Stale::NewPresenter, "a new presenter"},
    {Stale::WindowChanged, "an expose, a size change, the focus back"},
    {Stale::Cleared, "a cleared screen"},
    {Stale::ShowFailed, "a show that failed"},
    {Stale::NewPlace, "the picture placed anew"},
    {Stale::NewSurface, "another surface"},
    {Stale::BufferBehind, "a buffer not up to date"},
};

TEST(Repaint, ANewScreenIsWholeOnceThenChangesSuffice)
{
    Repaint repaint;
    EXPECT_TRUE(repaint.Whole());
    EXPECT_EQ(repaint.Due(), Extent::Whole);
    EXPECT_TRUE(repaint.Has(Stale::FirstShow));
    repaint.Shown();
    EXPECT_FALSE(repaint.Whole());
    EXPECT_EQ(repaint.Due(), Extent::Changes);
    repaint.Shown();
    EXPECT_EQ(repaint.Due(), Extent::Changes) << "a show with nothing stale leaves it so";
}

TEST(Repaint, EachReasonAloneMakesOneShowWhole)
{
    for (const auto& r : Reasons) {
        Repaint repaint;
        repaint.Shown();
        repaint.Mark(r.Why);
        EXPECT_EQ(repaint.Due(), Extent::Whole) << r.Name;
        for (const auto& other : Reasons)
            EXPECT_EQ(repaint.Has(other.Why), other.Why == r.Why) << r.Name << ", asked " << other.Name;
        repaint.Mark(r.Why); // found twice is still one whole show
        repaint.Shown();
        EXPECT_EQ(repaint.Due(), Extent::Changes) << r.Name;
        EXPECT_FALSE(repaint.Has(r.Why)) << r.Name;
    }
}

TEST(Repaint, ReasonsGatherUntilAShowReachesTheScreen)
{
    Repaint repaint;
    repaint.Shown();
    repaint.Mark(Stale::WindowChanged);
    repaint.Mark(Stale::ShowFailed); // the whole show failed: still whole
    repaint.Mark(Stale::NewPlace);
    EXPECT_TRUE(repaint.Has(Stale::WindowChanged));
    EXPECT_TRUE(repaint.Has(Stale::ShowFailed));
    EXPECT_TRUE(repaint.Has(Stale::NewPlace));
    EXPECT_FALSE(repaint.Has(Stale::Cleared));
    repaint.Shown();
    for (const auto& r : Reasons)
        EXPECT_FALSE(repaint.Has(r.Why)) << r.Name;
}

} // namespace
