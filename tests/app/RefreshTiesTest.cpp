// The whole program on each way a display ties its shows to a refresh of its
// own. A blocking display's show waits for the refresh, as a compositor's
// frame callbacks or a GPU's vsync do: the display, the frame clock, the
// tick margin and the judgement of the presents together.
// The refresh comes at its own period, which the reported rate only
// approximates (a compositor's 16.2 ms callbacks, a 59.94 Hz monitor, both
// reported as 60 Hz). A timed display never waits but says when its next
// refresh takes a picture (a compositor's presentation times). A display on
// a compositor's frame callbacks keeps to them as our own Wayland buffers do,
// by its own rules: timed once the callbacks lay a grid, waiting for the one
// before until then and while none come.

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
    bool Timed;         // frame callbacks: handed over on their grid
    std::size_t Ticks;  // the ticks begun by then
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
    std::vector<int> waitsAtTick;          // per tick: the frame clock's timed waits before it
    std::uint64_t workUs;
    // A tick's work for the next tick only, when not 0.
    std::uint64_t onceUs = 0;
    // The clock's sleeps within the ticks (the pacer's, in the present).
    int sleepsInTicks = 0;

    enum class Callbacks { No, Yes };
    explicit BlockingRig(const Case& c, platform::RefreshTie pace = platform::RefreshTie::MayWait,
                         Callbacks callbacks = Callbacks::No)
        : workUs(c.WorkUs)
    {
        fake.Clock.AutoAdvanceUs = 0;
        fake.Display.Tie = pace;
        fake.Display.FrameCallbacks = callbacks == Callbacks::Yes;
        fake.Display.RateHz = c.ReportedHz;
        fake.Display.RefreshPeriodUs = c.PeriodUs;
        fake.Display.ShowWorkUs = c.ShowWorkUs;
        // Only when each picture was shown is kept, not its pixels.
        fake.Display.OnShow = [this] {
            const auto& p = fake.Display.Shown.back();
            shown.push_back(
                {p.CalledUs, p.ReturnedUs, p.Refresh, fake.Clock.nowUs, p.Timed, keysReadUs.size()});
            fake.Display.Shown.clear();
        };
        Start();
        auto& onTimer = form->DXTimer1->OnTimer;
        onTimer = [this, usual = onTimer](TObject& sender, int lag) {
            // The keys are read as the tick begins; its work follows.
            keysReadUs.push_back(fake.Clock.nowUs);
            waitsAtTick.push_back(fake.Window.TimedWaits);
            fake.Clock.nowUs += onceUs != 0 ? onceUs : workUs;
            onceUs = 0;
            const int sleeps = fake.Clock.Sleeps;
            usual(sender, lag);
            sleepsInTicks += fake.Clock.Sleeps - sleeps;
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
        EXPECT_EQ(rig.sleepsInTicks, 0) << "nothing paces on top of the display";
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
            // The tick that drew it began no more than the margin before the
            // refresh its present waited for (the clock sleeps the part of the
            // way shorter than its wait's grain).
            const std::uint64_t ahead = s.ReturnedUs - c.ShowWorkUs - rig.keysReadUs[k];
            EXPECT_GE(ahead, c.WorkUs) << k;
            EXPECT_LE(ahead, margin) << k;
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
        // The compositor stops sending frame callbacks and SDL's EGL swap
        // skips a hidden window's swaps: shows return at once. (Our own
        // buffers wait a tenth of a second instead: CallbackDisplay below.)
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

// On a compositor's frame callbacks (sway's headless backend sends nothing
// else): the shows and their grid as our own Wayland buffers keep them.
// clang-format off
const Case CallbackCases[] = {
    {60, 16'200, 500, 1'000}, {60, 16'667, 8'000, 2'000}, {144, 6'944, 1'500, 500},
};
// clang-format on

// Whether picture k is on the grid: handed over without waiting, one
// refresh after the one before, its keys read no more than marginUs before
// the refresh's deadline (the compositor's latch before it), give or take
// the callbacks' whole milliseconds and the clock's wait's grain.
bool OnTheGrid(const BlockingRig& rig, std::size_t k, const Case& c, std::uint64_t marginUs)
{
    const Shown& s = rig.shown[k];
    if (!s.Timed || k == 0 || s.Refresh != rig.shown[k - 1].Refresh + 1 || s.Ticks == 0)
        return false;
    const std::uint64_t keys = rig.keysReadUs[s.Ticks - 1];
    const std::uint64_t ahead = s.Refresh * c.PeriodUs - keys;
    const std::uint64_t latch = rig.fake.Display.CallbackTiming().LatchNs() / 1000;
    return ahead >= c.WorkUs && ahead <= marginUs + latch + 2'000;
}

// How many pictures from `from` on come before every one after is on the grid.
std::size_t PicturesUntilOnTheGrid(const BlockingRig& rig, std::size_t from, const Case& c,
                                   std::uint64_t marginUs)
{
    std::size_t first = from;
    for (std::size_t k = from; k < rig.shown.size(); ++k)
        if (!OnTheGrid(rig, k, c, marginUs))
            first = k + 1;
    return first - from;
}

TEST(CallbackDisplay, OnceTheCallbacksLayAGridEachRefreshGetsOnePictureAimedAtIt)
{
    for (const Case& c : CallbackCases) {
        SCOPED_TRACE(Named(c));
        BlockingRig rig(c, platform::RefreshTie::MayWait, BlockingRig::Callbacks::Yes);
        rig.Tick(static_cast<int>(2 * 1'000'000 / c.PeriodUs));
        EXPECT_LE(PicturesUntilOnTheGrid(rig, 0, c, rig.Pacer().Margin().Us()), 20u)
            << "the grid is laid by the first callbacks";
        EXPECT_TRUE(rig.fake.Display.CallbackTiming().FrameTimed(rig.fake.Clock.nowUs * 1000));
        EXPECT_NEAR(static_cast<double>(rig.fake.Display.CallbackTiming().PeriodNs()), c.PeriodUs * 1000.0,
                    60'000.0);
    }
}

// Whatever stops the pictures for a while, the first tick after the return
// comes on the first idle pass (the frame clock does not wait for the
// schedule first), and within five pictures they are on the grid again:
// the frame callbacks that waited in the queue meanwhile are read late and
// skipped, not taken as proof of another clock.
TEST(CallbackDisplay, AfterAPauseTheFirstTickComesAtOnceAndThePicturesAreOnTheGridWithinFive)
{
    struct Pause {
        const char* Name;
        // Makes the pause happen within the next ticks.
        void (*Make)(BlockingRig&);
    };
    const Pause pauses[] = {
        // The machine stalls in a tick for 2 s: the callback of the picture
        // before it is read 2 s after it came.
        {"a tick stalled for 2 s", [](BlockingRig& rig) { rig.onceUs = 2'000'000; }},
        // A failure's box open for 3 s (the canvas cannot draw on a lost
        // back buffer; the repaint after the box restores it).
        {"a failure box open for 3 s",
         [](BlockingRig& rig) {
             rig.fake.MessageBox.WhileOpen = [&rig] { rig.fake.Clock.nowUs += 3'000'000; };
             rig.fake.Display.Lost = true;
         }},
        // Another program has the focus for 2 s: the frame clock pauses.
        {"focus lost for 2 s and back",
         [](BlockingRig& rig) {
             rig.fake.Window.Push(platform::EventKind::FocusLost);
             rig.fake.Window.Push(platform::EventKind::FocusGained, 2'000);
         }},
    };
    for (const Case& c : CallbackCases) {
        for (const Pause& pause : pauses) {
            SCOPED_TRACE(Named(c) + ", " + pause.Name);
            BlockingRig rig(c, platform::RefreshTie::MayWait, BlockingRig::Callbacks::Yes);
            rig.Tick(120);
            ASSERT_GE(rig.shown.size(), 10u);
            ASSERT_TRUE(OnTheGrid(rig, rig.shown.size() - 1, c, rig.Pacer().Margin().Us()));
            const std::uint64_t began = rig.fake.Clock.nowUs;
            const std::size_t before = rig.shown.size();
            pause.Make(rig);
            rig.Tick(60);
            const bool box = std::string(pause.Name).find("box") != std::string::npos;
            EXPECT_EQ(rig.fake.MessageBox.Boxes.size(), box ? 1u : 0u);
            // The first tick after the pause: the frame clock did not wait
            // for the schedule since the tick before it began.
            std::size_t k = 1;
            while (k < rig.keysReadUs.size() && rig.keysReadUs[k] < began + 1'500'000)
                ++k;
            ASSERT_LT(k, rig.keysReadUs.size());
            EXPECT_EQ(rig.waitsAtTick[k], rig.waitsAtTick[k - 1]) << "the first tick after the return waited";
            // The pictures after it.
            std::size_t back = before;
            while (back < rig.shown.size() && rig.shown[back].AtUs < began + 1'500'000)
                ++back;
            ASSERT_LT(back, rig.shown.size());
            EXPECT_LE(PicturesUntilOnTheGrid(rig, back, c, rig.Pacer().Margin().Us()), 5u);
            EXPECT_FALSE(rig.fake.Display.CallbackTiming().FrameTimesGivenUp());
        }
    }
}

// A hidden window while the program stays active: the compositor sends no
// frame callback, so each show waits its tenth of a second for the one
// before and the program shows ten pictures a second, none of them on a
// grid. Shown again, it is on the grid within five pictures.
TEST(CallbackDisplay, AHiddenWindowShowsTenPicturesASecondAndIsOnTheGridSoonAfterItIsShownAgain)
{
    for (const Case& c : CallbackCases) {
        SCOPED_TRACE(Named(c));
        BlockingRig rig(c, platform::RefreshTie::MayWait, BlockingRig::Callbacks::Yes);
        rig.Tick(120);
        rig.fake.Display.SetHidden(true);
        const std::uint64_t hidden = rig.fake.Clock.nowUs;
        while (rig.fake.Clock.nowUs < hidden + 3'000'000 && !rig.app->Terminated())
            rig.Tick();
        // From half a second on: settled on the waits.
        std::size_t pictures = 0;
        for (const Shown& s : rig.shown) {
            if (s.AtUs < hidden + 500'000)
                continue;
            ++pictures;
            EXPECT_FALSE(s.Timed);
            EXPECT_GE(s.ReturnedUs - s.CalledUs,
                      static_cast<std::uint64_t>(platform::present::CompositorTiming::FrameWaitMs) * 1000);
        }
        EXPECT_GE(pictures, 22u);
        EXPECT_LE(pictures, 26u) << "ten a second";
        rig.fake.Display.SetHidden(false);
        const std::size_t shownAgain = rig.shown.size();
        rig.Tick(60);
        EXPECT_LE(PicturesUntilOnTheGrid(rig, shownAgain, c, rig.Pacer().Margin().Us()), 5u);
    }
}

} // namespace

namespace {

// Another window takes the focus and hides ours (a workspace switch) and
// gives both back, again and again: after a pause of each length, with the
// window shown again as the focus comes back or a little later, the pictures
// are on the grid within five, and each is still drawn less than a refresh
// before the refresh it goes to (a press just after a picture is shown a
// refresh later, not two): what one return taught the timing must not pile
// up over the next.
TEST(CallbackDisplay, EveryReturnAfterTheFocusAndTheWindowWereAwaySettlesOnTheGridAgain)
{
    for (const Case& c : CallbackCases) {
        SCOPED_TRACE(Named(c));
        BlockingRig rig(c, platform::RefreshTie::MayWait, BlockingRig::Callbacks::Yes);
        rig.Tick(120);
        // Shown again a little after the focus came back: at the first wait
        // or tick from then on.
        std::uint64_t showAtUs = 0;
        const auto showWhenDue = [&] {
            if (showAtUs != 0 && rig.fake.Clock.nowUs >= showAtUs) {
                rig.fake.Display.SetHidden(false);
                showAtUs = 0;
            }
        };
        rig.fake.Window.OnTimedWait = [&](int) { showWhenDue(); };
        auto& onTimer = rig.form->DXTimer1->OnTimer;
        onTimer = [&, usual = onTimer](TObject& sender, int lag) {
            showWhenDue();
            usual(sender, lag);
        };
        std::uint64_t lateShowUs = 0;
        rig.app->HookMainWindow([&](const WindowMessage& message) {
            if (message.Kind != MessageKind::ActivateApp)
                return;
            if (lateShowUs == 0)
                rig.fake.Display.SetHidden(false);
            else
                showAtUs = rig.fake.Clock.nowUs + lateShowUs;
        });
        int unsettled = 0, tooEarly = 0;
        for (int cycle = 0; cycle < 40; ++cycle) {
            const std::uint64_t pauseMs = 200 + static_cast<std::uint64_t>(cycle * 397 % 2800);
            lateShowUs = static_cast<std::uint64_t>(cycle % 4) * 7'000;
            rig.Tick(7 + cycle * 13 % 31);
            rig.fake.Window.Push(platform::EventKind::FocusLost);
            rig.fake.Display.SetHidden(true);
            rig.fake.Window.Push(platform::EventKind::FocusGained, pauseMs);
            const std::uint64_t began = rig.fake.Clock.nowUs;
            const std::size_t before = rig.shown.size();
            rig.Tick(60);
            std::size_t back = before;
            while (back < rig.shown.size() && rig.shown[back].AtUs < began + pauseMs * 1000 + lateShowUs)
                ++back;
            ASSERT_LT(back + 5, rig.shown.size()) << "cycle " << cycle;
            const std::uint64_t margin = rig.Pacer().Margin().Us();
            const std::size_t until = PicturesUntilOnTheGrid(rig, back, c, margin);
            unsettled += until > 5;
            for (std::size_t k = back + until; k < rig.shown.size(); ++k) {
                const Shown& s = rig.shown[k];
                tooEarly += s.Refresh * c.PeriodUs - rig.keysReadUs[s.Ticks - 1] >= c.PeriodUs;
            }
            EXPECT_LE(until, 5u) << "cycle " << cycle << ", paused " << pauseMs << " ms";
        }
        EXPECT_EQ(unsettled, 0);
        EXPECT_EQ(tooEarly, 0) << "pictures drawn a refresh or more before they were shown";
        EXPECT_EQ(rig.fake.Display.CallbackTiming().LatchNs(),
                  platform::present::CompositorTiming::FirstLatchNs);
        EXPECT_FALSE(rig.fake.Display.CallbackTiming().FrameTimesGivenUp());
    }
}

} // namespace
