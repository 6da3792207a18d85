#include <gtest/gtest.h>

#include <vector>

#include "platform/fake/FakePlatform.h"
#include "shell/Application.h"
#include "shell/DXTimer.h"

namespace {

using platform::fake::FakePlatform;

// A running clock on the fake platform; Pass() runs one loop pass.
struct ClockRig {
    FakePlatform fake;
    platform::Platform bundle = fake.Bundle();
    TApplication app{bundle, "/usr/bin/Project1"};
    TDXTimer timer{app};
    std::vector<int> lags;
    std::vector<int> fps;

    ClockRig()
    {
        timer.Interval = 0;
        timer.OnTimer = [this](TObject&, int lag) {
            lags.push_back(lag);
            fps.push_back(timer.FramesPerSecond());
        };
        timer.Loaded();
    }
    void At(std::uint64_t ms) { fake.Clock.nowUs = ms * 1000; }
    void TickAt(std::uint64_t ms)
    {
        At(ms);
        app.HandleMessage();
    }
};

TEST(FrameRate, RoundsTheQuotientHalfToEven)
{
    EXPECT_EQ(FrameRate(61, 1002), 61); // 60.878
    EXPECT_EQ(FrameRate(59, 1000), 59);
    EXPECT_EQ(FrameRate(5, 2000), 2); // 2.5 goes to the even neighbour
    EXPECT_EQ(FrameRate(7, 2000), 4); // 3.5 likewise
    EXPECT_EQ(FrameRate(0, 1000), 0);
    // The product is a 32-bit integer and wraps as one.
    EXPECT_EQ(FrameRate(2147484, 1000), -2147483);
}

TEST(DXTimer, MeasuresAtTheFirstTickOneSecondAfterTheWindowStart)
{
    struct Case {
        int Ticks;
        std::uint64_t CloseAt;
        int Expected;
    };
    for (const Case c : {Case{61, 1002, 61}, Case{59, 1000, 59}}) {
        ClockRig rig;
        for (int i = 1; i < c.Ticks; ++i)
            rig.TickAt(i * 900 / c.Ticks);
        EXPECT_EQ(rig.fps.back(), 0) << "no measurement before 1000 ms";
        rig.TickAt(c.CloseAt);
        EXPECT_EQ(rig.fps.back(), c.Expected);
        EXPECT_EQ(static_cast<int>(rig.fps.size()), c.Ticks);
    }
}

TEST(DXTimer, LagCountIsWholeMillisecondsAndAtLeastOne)
{
    ClockRig rig;
    rig.TickAt(7);
    rig.TickAt(7);
    rig.TickAt(40);
    EXPECT_EQ(rig.lags, (std::vector<int>{7, 1, 33}));
}

TEST(DXTimer, TicksBeforeAPauseCountInTheNextMeasurement)
{
    ClockRig rig;
    for (int i = 1; i <= 54; ++i)
        rig.TickAt(i * 16); // 54 ticks, the last at 864 ms
    rig.At(900);
    rig.fake.Window.Push(platform::EventKind::FocusLost);
    rig.app.HandleMessage(); // the focus change posts the deactivation notice
    rig.app.HandleMessage(); // the notice pauses the clock
    EXPECT_FALSE(rig.timer.Running());
    rig.At(5000);
    rig.fake.Window.Push(platform::EventKind::FocusGained);
    rig.app.HandleMessage();
    rig.app.HandleMessage(); // resumed: window start is now 5000
    EXPECT_TRUE(rig.timer.Running());
    for (int i = 1; i <= 60; ++i)
        rig.TickAt(5000 + i * 1000 / 60);
    EXPECT_EQ(rig.fps.back(), 114);
}

TEST(DXTimer, AWindowAcrossTheClockWrap)
{
    ClockRig rig;
    rig.fake.Clock.MsOffset = 0xFFFFFFFFu - 500; // the 32-bit count wraps 500 ms in
    rig.timer.Resume();
    for (int i = 1; i < 61; ++i)
        rig.TickAt(i * 16);
    rig.TickAt(1002);
    EXPECT_EQ(rig.fps.back(), 61);
    EXPECT_EQ(rig.lags.back(), 1002 - 60 * 16);
}

TEST(DXTimer, AStallShowsInTheNextMeasurementOnly)
{
    ClockRig rig;
    for (int i = 1; i <= 60; ++i)
        rig.TickAt(i * 1000 / 60);
    EXPECT_EQ(rig.fps.back(), 60);
    rig.TickAt(1010);
    rig.TickAt(6010);             // a five-second stall, say a message box left open
    EXPECT_EQ(rig.fps.back(), 0); // 2 ticks in 5010 ms
    for (int i = 1; i <= 60; ++i)
        rig.TickAt(6010 + i * 1000 / 60);
    EXPECT_EQ(rig.fps.back(), 60);
}

TEST(DXTimer, IntervalSetsTheLeastSpacingOfTicks)
{
    ClockRig rig;
    rig.timer.Interval = 10;
    rig.timer.Resume();
    rig.TickAt(9);
    EXPECT_TRUE(rig.lags.empty());
    rig.TickAt(25);
    rig.TickAt(34);
    rig.TickAt(60);
    EXPECT_EQ(rig.lags, (std::vector<int>{2, 3}));
    EXPECT_EQ(rig.fake.Window.Waits, 0) << "an idle pass without a tick still keeps the loop awake";
}

TEST(DXTimer, StartedInTheBackgroundStillTicks)
{
    ClockRig rig;
    rig.fake.Window.Focused = false; // never had the focus: still counts as active
    rig.TickAt(5);
    EXPECT_EQ(rig.lags.size(), 1u);
}

TEST(DXTimer, FirstMeasurementCountsFromComingToTheFront)
{
    ClockRig rig;
    int notices = 0;
    rig.app.HookMainWindow([&](const WindowMessage& message) {
        if (message.Kind == MessageKind::ActivateApp)
            ++notices;
    });
    // Loading ended at 0; showing the window and making the screen take
    // 300 ms before the window gets the focus.
    rig.At(300);
    rig.fake.Window.Push(platform::EventKind::FocusGained);
    rig.app.HandleMessage(); // the focus posts the activation notice...
    rig.app.HandleMessage(); // ...which resumes the clock at 300
    EXPECT_EQ(notices, 1) << "coming to the front posts the notice although the flag was true";

    int ticks = 0;
    std::uint64_t t = 300;
    do {
        t += 16;
        rig.TickAt(t);
        ++ticks;
        ASSERT_LT(t, 2000u);
    } while (rig.fps.back() == 0);
    EXPECT_EQ(t, 1308u) << "the window opens at the focus, not at the end of loading";
    EXPECT_EQ(ticks, 63);
    EXPECT_EQ(rig.fps.back(), 62); // 63 ticks in 1008 ms: 62.5, to the even neighbour

    // The focus arriving again while already in front posts nothing.
    rig.fake.Window.Push(platform::EventKind::FocusGained);
    rig.app.HandleMessage();
    rig.app.HandleMessage();
    EXPECT_EQ(notices, 1);
    // Leaving and coming back posts both notices again.
    rig.fake.Window.Push(platform::EventKind::FocusLost);
    rig.fake.Window.Push(platform::EventKind::FocusGained);
    for (int i = 0; i < 4; ++i)
        rig.app.HandleMessage();
    EXPECT_EQ(notices, 2);
    EXPECT_TRUE(rig.timer.Running());
}

TEST(DXTimer, DestructionEmptiesTheIdleSlotAndStopsWatchingTheNotices)
{
    FakePlatform fake;
    auto bundle = fake.Bundle();
    TApplication app(bundle, "Project1");
    {
        TDXTimer timer(app);
        timer.Loaded();
        EXPECT_TRUE(app.OnIdleAssigned());
    }
    EXPECT_FALSE(app.OnIdleAssigned());
    // The focus lost, then its notice: both handled, and the notice reaches
    // no destroyed clock (the sanitized build would see it).
    fake.Window.Push(platform::EventKind::FocusLost);
    const long long passes = app.MessagePasses;
    app.HandleMessage();
    app.HandleMessage();
    EXPECT_FALSE(app.Active());
    EXPECT_EQ(app.MessagePasses, passes + 2);
    EXPECT_EQ(app.IdlePasses, 0);
    EXPECT_FALSE(app.OnIdleAssigned());
}

} // namespace
