// The whole program on a display whose show waits for a refresh of its own,
// as a compositor's frame callbacks or a GPU's vsync do: the display, the
// frame clock, the tick margin and the judgement of the presents together.
// The refresh comes at its own period, which the reported rate only
// approximates (a compositor's 16.2 ms callbacks, a 59.94 Hz monitor, both
// reported as 60 Hz). A timed display never waits but says when its next
// refresh takes a picture (a compositor's presentation times).

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FormRig.h"
#include "display/FramePacer.h"

namespace {

using apptest::FormRig;
using State = display::VsyncDetector::State;

struct Shown {
    std::uint64_t CalledUs, ReturnedUs, Refresh;
    std::uint64_t AtUs; // the clock after the show, with or without a refresh period
};

struct Case {
    int ReportedHz;
    std::uint64_t PeriodUs, WorkUs;
    // What the show costs after its wait.
    std::uint64_t ShowWorkUs = 0;
};

struct BlockingRig : FormRig {
    std::vector<Shown> shown;
    std::vector<std::uint64_t> keysReadUs; // per tick
    std::uint64_t workUs;
    // A tick's work for the next tick only, when not 0.
    std::uint64_t onceUs = 0;

    explicit BlockingRig(const Case& c, platform::RefreshTie pace = platform::RefreshTie::MayWait)
        : workUs(c.WorkUs)
    {
        fake.Clock.AutoAdvanceUs = 0;
        fake.Display.Tie = pace;
        fake.Display.RateHz = c.ReportedHz;
        fake.Display.RefreshPeriodUs = c.PeriodUs;
        fake.Display.ShowWorkUs = c.ShowWorkUs;
        // Only when each picture was shown is kept, not its pixels.
        fake.Display.OnShow = [this] {
            const auto& p = fake.Display.Shown.back();
            shown.push_back({p.CalledUs, p.ReturnedUs, p.Refresh, fake.Clock.nowUs});
            fake.Display.Shown.clear();
        };
        Start();
        auto& onTimer = form->DXTimer1->OnTimer;
        onTimer = [this, usual = onTimer](TObject& sender, int lag) {
            // The keys are read as the tick begins; its work follows.
            keysReadUs.push_back(fake.Clock.nowUs);
            fake.Clock.nowUs += onceUs != 0 ? onceUs : workUs;
            onceUs = 0;
            usual(sender, lag);
        };
    }
    const display::FramePacer& Pacer() const { return form->DXDraw1->Pacer(); }
};

// clang-format off
const Case Cases[] = {
    {60, 16'200, 500},  {60, 16'200, 8'000}, {60, 16'683, 3'000}, {60, 16'667, 1'500},
    {75, 13'333, 3'000}, {144, 6'944, 500},  {144, 6'944, 3'000},
    // A software GL's present: drawing and copying after the wait.
    {60, 16'200, 1'000, 6'000}, {60, 16'200, 500, 14'000}, {144, 6'944, 500, 3'000},
};
// clang-format on

std::string Named(const Case& c)
{
    return std::to_string(c.ReportedHz) + " Hz reported, " + std::to_string(c.PeriodUs) + " us, work " +
           std::to_string(c.WorkUs) + " us, show " + std::to_string(c.ShowWorkUs) + " us";
}

TEST(BlockingDisplay, OnePicturePerRefreshEachWaitingAtMostOnceWithTheKeysReadAMarginBefore)
{
    for (const Case& c : Cases) {
        SCOPED_TRACE(Named(c));
        BlockingRig rig(c);
        const int seconds = 3;
        rig.Tick(static_cast<int>(seconds * 1'000'000 / c.PeriodUs));
        ASSERT_EQ(rig.Pacer().Vsync().Current(), State::Blocks);
        EXPECT_EQ(rig.fake.Clock.Sleeps, 0) << "nothing paces on top of the display";
        const std::uint64_t margin = rig.Pacer().Margin().Us();
        EXPECT_LE(margin, c.WorkUs + display::TickMargin::AllowanceUs + display::TickMargin::NarrowStepUs);
        // From the second second on: settled.
        const std::size_t from = rig.shown.size() / 3;
        int missed = 0, doubled = 0;
        for (std::size_t k = from; k < rig.shown.size(); ++k) {
            const Shown& s = rig.shown[k];
            const std::uint64_t step = s.Refresh - rig.shown[k - 1].Refresh;
            missed += step > 1;
            doubled += step == 0;
            EXPECT_LT(s.ReturnedUs - s.CalledUs, c.PeriodUs) << "picture " << k << " waited twice";
            // The tick that drew it began no more than the margin (and the
            // clock's wait's grain) before the refresh its present waited for.
            const std::uint64_t ahead = s.ReturnedUs - c.ShowWorkUs - rig.keysReadUs[k];
            EXPECT_GE(ahead, c.WorkUs) << k;
            EXPECT_LE(ahead, margin + 1'000) << k;
        }
        EXPECT_EQ(missed, 0);
        EXPECT_EQ(doubled, 0);
    }
}

TEST(BlockingDisplay, OneSlowFrameCostsOneRefreshAndNoMore)
{
    for (const Case& c : Cases) {
        SCOPED_TRACE(Named(c));
        BlockingRig rig(c);
        rig.Tick(120);
        const std::size_t before = rig.shown.size();
        // A period longer than the margin allows: its present comes after
        // the refresh it was for.
        rig.onceUs = c.PeriodUs + rig.Pacer().Margin().Us() + 1'000;
        rig.Tick(120);
        int missed = 0, doubled = 0;
        for (std::size_t k = before; k < rig.shown.size(); ++k) {
            const std::uint64_t step = rig.shown[k].Refresh - rig.shown[k - 1].Refresh;
            missed += static_cast<int>(step > 1 ? step - 1 : 0);
            doubled += step == 0;
        }
        EXPECT_EQ(missed, 1);
        EXPECT_EQ(doubled, 0);
        EXPECT_EQ(rig.Pacer().Vsync().Current(), State::Blocks);
    }
}

TEST(BlockingDisplay, ADisplayThatStopsWaitingIsPacedByTheProgramWithinAFewFrames)
{
    for (const Case& c : Cases) {
        SCOPED_TRACE(Named(c));
        BlockingRig rig(c);
        rig.Tick(120);
        ASSERT_EQ(rig.Pacer().Vsync().Current(), State::Blocks);
        // The compositor stops sending frame callbacks: shows return at once.
        rig.fake.Display.RefreshPeriodUs = 0;
        const std::size_t stopped = rig.shown.size();
        rig.Tick(8);
        EXPECT_EQ(rig.Pacer().Vsync().Current(), State::DoesNotBlock);
        rig.Tick(120);
        // Paced by the program at the reported rate: one picture per refresh.
        const std::uint64_t reportedUs = 1'000'000 / static_cast<std::uint64_t>(c.ReportedHz);
        for (std::size_t k = stopped + 10; k < rig.shown.size(); ++k)
            EXPECT_GE(rig.shown[k].AtUs - rig.shown[k - 1].AtUs, reportedUs) << k;
        EXPECT_GT(rig.fake.Clock.Sleeps, 100);
        // When the window is shown again it waits again: a new way to the
        // screen, measured and believed again.
        rig.fake.Display.RefreshPeriodUs = c.PeriodUs;
        ++rig.fake.Display.Path;
        rig.Tick(120);
        EXPECT_EQ(rig.Pacer().Vsync().Current(), State::Blocks);
    }
}

// clang-format off
const Case TimedCases[] = {
    {60, 16'200, 500}, {60, 16'667, 8'000}, {60, 16'683, 10'000}, {75, 13'333, 3'000}, {144, 6'944, 3'000},
    // Writing the changed pixels into the buffer handed over.
    {60, 16'200, 1'000, 2'000}, {144, 6'944, 500, 1'000},
};
// clang-format on

// Counts, over the shown pictures from `from` on, the refreshes that got no
// new picture and the pictures that replaced one handed over for the same refresh.
void CountSteps(const std::vector<Shown>& shown, std::size_t from, int& missed, int& doubled)
{
    missed = doubled = 0;
    for (std::size_t k = std::max<std::size_t>(from, 1); k < shown.size(); ++k) {
        const std::uint64_t step = shown[k].Refresh - shown[k - 1].Refresh;
        missed += static_cast<int>(step > 1 ? step - 1 : 0);
        doubled += step == 0;
    }
}

TEST(TimedDisplay, EachRefreshGetsOnePictureWhoseKeysWereReadAMarginBeforeIt)
{
    for (const Case& c : TimedCases) {
        SCOPED_TRACE(Named(c));
        BlockingRig rig(c, platform::RefreshTie::Timed);
        rig.Tick(static_cast<int>(3 * 1'000'000 / c.PeriodUs));
        const std::uint64_t margin = rig.Pacer().Margin().Us();
        EXPECT_LE(margin, c.WorkUs + c.ShowWorkUs + display::TickMargin::AllowanceUs +
                              display::TickMargin::NarrowStepUs);
        const std::size_t from = rig.shown.size() / 3;
        int missed = 0, doubled = 0;
        CountSteps(rig.shown, from, missed, doubled);
        EXPECT_EQ(missed, 0);
        EXPECT_EQ(doubled, 0);
        for (std::size_t k = from; k < rig.shown.size(); ++k) {
            const Shown& s = rig.shown[k];
            EXPECT_EQ(s.ReturnedUs - s.CalledUs, c.ShowWorkUs) << "picture " << k << " waited";
            const std::uint64_t ahead = s.Refresh * c.PeriodUs - rig.keysReadUs[k];
            EXPECT_GE(ahead, c.WorkUs + c.ShowWorkUs) << k;
            EXPECT_LE(ahead, margin + 1'000) << k;
        }
    }
}

TEST(TimedDisplay, ASlowFrameCostsOneRefreshAndNoMore)
{
    for (const Case& c : TimedCases) {
        SCOPED_TRACE(Named(c));
        BlockingRig rig(c, platform::RefreshTie::Timed);
        rig.Tick(120);
        const std::size_t before = rig.shown.size();
        // Longer than a period by less than the margin: its picture misses
        // the refresh it was for and takes the next.
        rig.onceUs = c.PeriodUs + 1'000;
        rig.Tick(120);
        int missed = 0, doubled = 0;
        CountSteps(rig.shown, before, missed, doubled);
        EXPECT_EQ(missed, 1);
        EXPECT_EQ(doubled, 0);
    }
}

} // namespace
