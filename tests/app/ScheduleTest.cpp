// When ticks begin, through the whole form on the scripted platform's own
// grid (a display that says nothing of its refreshes): at each refresh, with
// events handled while the clock waits, a tick that overruns shown when it is
// drawn, and never a second picture in one refresh.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "FormRig.h"
#include "display/FramePacer.h"

namespace {

using namespace apptest;
using platform::EventKind;

struct ScheduleRig : FormRig {
    std::vector<std::uint64_t> shownAtUs;

    ScheduleRig()
    {
        fake.Display.OnShow = [this] { shownAtUs.push_back(fake.Clock.nowUs); };
        Start();
    }
    std::uint64_t MarginUs() const { return form->DXDraw1->Pacer().Margin().Us(); }
};

TEST(Schedule, EachTickReadsTheKeysAtItsRefreshAndShowsThemAtOnce)
{
    ScheduleRig rig;
    rig.Tick(240);
    ASSERT_EQ(rig.shownAtUs.size(), 240u);
    for (std::size_t k = 120; k < 240; ++k) {
        // The scripted clock moves a millisecond at each reading: the show
        // comes a few readings after the tick began.
        EXPECT_GE(rig.shownAtUs[k], rig.tickTimesUs[k]);
        EXPECT_LE(rig.shownAtUs[k] - rig.tickTimesUs[k], 5000u) << "tick " << k;
        EXPECT_GE(rig.tickTimesUs[k], rig.shownAtUs[k - 1]) << "tick " << k;
        const std::uint64_t apart = rig.tickTimesUs[k] - rig.tickTimesUs[k - 1];
        EXPECT_TRUE(apart >= 16666 && apart <= 16667 + 1000) << "tick " << k << ": " << apart;
    }
    EXPECT_LT(rig.MarginUs(), display::TickMargin::InitialUs) << "quick ticks narrow the margin";
    EXPECT_GT(rig.fake.Window.TimedWaits, 0);
    EXPECT_EQ(rig.fpsAtTick.back(), 60);
}

TEST(Schedule, AnEventThatArrivesDuringTheWaitIsHandledAtOnce)
{
    ScheduleRig rig;
    rig.Tick(30);
    // Another program takes the focus 3 ms after the last picture, while the
    // clock waits for the next tick.
    std::uint64_t handledAtUs = 0;
    rig.app->HookMainWindow([&](const WindowMessage& message) {
        if (message.Kind == MessageKind::DeactivateApp)
            handledAtUs = rig.fake.Clock.nowUs;
    });
    const std::uint64_t lastShown = rig.shownAtUs.back();
    rig.fake.Window.Push(EventKind::FocusLost, 3);
    const std::uint64_t dueUs = rig.fake.Clock.nowUs + 3000;
    for (int i = 0; i < 20 && handledAtUs == 0; ++i)
        rig.app->HandleMessage();
    ASSERT_NE(handledAtUs, 0u);
    EXPECT_LE(handledAtUs - dueUs, 1000u) << "handled when it came, not at the next tick";
    EXPECT_EQ(rig.shownAtUs.back(), lastShown) << "no tick ran before it";
    EXPECT_EQ(rig.ticks, 30);
}

TEST(Schedule, ATickThatOverrunsIsShownWhenDrawnAndTheNextKeepsTheGrid)
{
    ScheduleRig rig;
    rig.Tick(120);
    const std::uint64_t quickMargin = rig.MarginUs();
    // One tick takes 9 ms more than usual.
    auto& onTimer = rig.form->DXTimer1->OnTimer;
    const auto usual = onTimer;
    bool slow = true;
    onTimer = [&](TObject& sender, int lag) {
        if (slow)
            rig.fake.Clock.nowUs += 9000;
        slow = false;
        usual(sender, lag);
    };
    rig.Tick(3);
    // The margin learns it, for a way to the screen with refreshes to meet.
    EXPECT_GE(rig.MarginUs(), 9000u);
    EXPECT_GT(rig.MarginUs(), quickMargin);
    const std::size_t n = rig.shownAtUs.size();
    // The slow picture went when it was drawn, 9 ms on, and lost no refresh;
    // the ticks after it begin at refreshes of their own, as before.
    const std::uint64_t slowApart = rig.shownAtUs[n - 3] - rig.shownAtUs[n - 4];
    EXPECT_GE(slowApart, 16666u + 9000u - 2000u);
    EXPECT_LT(slowApart, 2 * 16666u) << "no refresh lost";
    for (std::size_t k = n - 2; k < n; ++k) {
        const std::uint64_t apart = rig.tickTimesUs[k] - rig.tickTimesUs[n - 4];
        const std::uint64_t refreshes = k - (n - 4);
        EXPECT_TRUE(apart >= refreshes * 16666 && apart <= refreshes * 16667 + 1000) << k << ": " << apart;
        EXPECT_LE(rig.shownAtUs[k] - rig.tickTimesUs[k], 5000u) << k;
    }
}

TEST(Schedule, AWaitThatComesBackPastTheRefreshTicksAtOnceAndWidensTheMargin)
{
    ScheduleRig rig;
    rig.Tick(120);
    ASSERT_LT(rig.MarginUs(), 4000u);
    // The machine is busy: the next timed wait comes back 20 ms late.
    bool late = true;
    int waitsAfterLateOne = 0;
    rig.fake.Window.OnTimedWait = [&](int) {
        if (late)
            rig.fake.Clock.nowUs += 20000;
        else
            ++waitsAfterLateOne;
        late = false;
    };
    const int ticksBefore = rig.ticks;
    rig.Tick(1);
    EXPECT_EQ(rig.ticks, ticksBefore + 1);
    EXPECT_EQ(waitsAfterLateOne, 0) << "the overdue tick went at once";
    EXPECT_EQ(rig.MarginUs(), display::TickMargin::MaxUs) << "the lateness counts, within bounds";
}

} // namespace
