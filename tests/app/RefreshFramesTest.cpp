// Ticks that come with the screen's refreshes, as a browser's animation
// frames bring them, through the whole form on the scripted platform: one
// tick in each refresh, begun when it begins, with events handled while the
// clock waits for the next one, and that refresh not lost.

#include <cstdint>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "FormRig.h"
#include "platform/VirtualKeys.h"

namespace {

using namespace apptest;
using platform::EventKind;

struct FramesRig : FormRig {
    // Per picture: the refresh it went into.
    std::vector<std::uint32_t> pictureRefresh;

    explicit FramesRig(std::uint64_t periodUs)
    {
        fake.Display.Tie = platform::RefreshTie::Frames;
        fake.Window.RefreshPeriodUs = periodUs;
        fake.Display.OnShow = [this] { pictureRefresh.push_back(fake.Window.RefreshesBegun); };
        Start();
    }
    std::uint64_t Period() const { return fake.Window.RefreshPeriodUs; }
};

TEST(RefreshFrames, OneTickInEachRefreshAsItBeginsAndTheRateIsTheScreens)
{
    struct Case {
        std::uint64_t PeriodUs;
        std::int32_t Fps;
    };
    for (const Case c : {Case{16667, 60}, Case{8333, 120}, Case{6944, 144}}) {
        FramesRig rig(c.PeriodUs);
        rig.Tick(3 * c.Fps);
        ASSERT_EQ(rig.pictureRefresh.size(), rig.tickTimesUs.size()) << c.PeriodUs;
        for (std::size_t k = 1; k < rig.pictureRefresh.size(); ++k) {
            EXPECT_EQ(rig.pictureRefresh[k], rig.pictureRefresh[k - 1] + 1)
                << c.PeriodUs << " picture " << k << ": one in every refresh, never two";
            // The tick began as its refresh began (the rig's clock moves
            // 1 ms at every reading, so a little after).
            EXPECT_LT(rig.tickTimesUs[k] % c.PeriodUs, 3000u) << c.PeriodUs << " tick " << k;
        }
        EXPECT_EQ(rig.fpsAtTick.back(), c.Fps) << "the ticks counted are the screen's refreshes";
        EXPECT_EQ(rig.fake.Window.TimedWaits, 0) << "no timer between the refreshes";
        EXPECT_EQ(rig.fake.Clock.Sleeps, 0) << "nothing sleeps";
    }
}

TEST(RefreshFrames, EventsDuringTheWaitAreHandledAndTheRefreshIsNotLost)
{
    // A burst of events while the clock waits: just after the last tick, in
    // the middle of the wait, just before the next refresh, and at the very
    // moment it begins.
    for (const std::uint64_t atUs : {1500u, 8000u, 16000u, 16667u}) {
        FramesRig rig(16667);
        rig.Tick(30);
        const std::uint32_t lastRefresh = rig.pictureRefresh.back();
        const std::uint64_t frameStart = rig.tickTimesUs.back() / rig.Period() * rig.Period();
        const std::uint64_t afterMs = (frameStart + atUs - rig.fake.Clock.nowUs) / 1000;
        const std::uint64_t dueUs = rig.fake.Clock.nowUs + afterMs * 1000;
        std::vector<std::uint64_t> handledAtUs;
        rig.app->HookMainWindow([&](const WindowMessage& message) {
            if (message.Kind == MessageKind::DeactivateApp || message.Kind == MessageKind::ActivateApp)
                handledAtUs.push_back(rig.fake.Clock.nowUs);
        });
        rig.fake.Window.Push(platform::Event{EventKind::KeyDown, 'A'}, afterMs);
        rig.fake.Window.Push(platform::Event{EventKind::KeyUp, 'A'}, afterMs);
        rig.fake.Window.Push(EventKind::FocusLost, afterMs);
        rig.fake.Window.Push(EventKind::FocusGained, afterMs);
        rig.Tick(3);
        ASSERT_EQ(handledAtUs.size(), 2u) << atUs;
        // Handled as they came, not held for the refresh.
        EXPECT_GE(handledAtUs[0], dueUs) << atUs;
        EXPECT_LE(handledAtUs[1], dueUs + 5000) << atUs;
        // Every refresh still has its one tick, the one after the burst too.
        const std::size_t n = rig.pictureRefresh.size();
        EXPECT_EQ(rig.pictureRefresh[n - 3], lastRefresh + 1) << atUs;
        EXPECT_EQ(rig.pictureRefresh[n - 2], lastRefresh + 2) << atUs;
        EXPECT_EQ(rig.pictureRefresh[n - 1], lastRefresh + 3) << atUs;
        EXPECT_EQ(std::set<std::uint32_t>(rig.pictureRefresh.begin(), rig.pictureRefresh.end()).size(), n)
            << atUs << ": no refresh with two pictures";
    }
}

TEST(RefreshFrames, WhileAnotherProgramIsActiveNoRefreshIsWaitedForAndTheFirstAfterTicks)
{
    FramesRig rig(16667);
    rig.Tick(30);
    rig.fake.Window.Push(EventKind::FocusLost);
    rig.fake.Window.Push(EventKind::FocusGained, 2000);
    const int refreshWaits = rig.fake.Window.RefreshWaits;
    const std::uint32_t lastRefresh = rig.pictureRefresh.back();
    const std::uint64_t before = rig.fake.Clock.nowUs;
    rig.Tick(1);
    // Paused, the loop waited for the events alone: no refresh began for it,
    // and the first one after the return holds the next tick.
    EXPECT_GE(rig.tickTimesUs.back(), before + 2'000'000);
    EXPECT_LT(rig.tickTimesUs.back() - before, 2'000'000u + 16667 + 3000);
    EXPECT_EQ(rig.pictureRefresh.back(), lastRefresh + 1);
    EXPECT_LE(rig.fake.Window.RefreshWaits - refreshWaits, 2);
    EXPECT_LT(rig.tickTimesUs.back() % 16667, 3000u);
}

} // namespace
