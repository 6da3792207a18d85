/*
 * Tests the shell's application object: the text and caption of its error box, and the order in
 * which its run loop handles window messages, clock ticks, focus changes, failures and close
 * requests. Each loop test builds a LoopRig on the fake platform, a main form plus a zero-interval
 * timer whose handler logs each tick and then runs the test's onTick script. That script pushes
 * events into the fake window, so the test steers the loop from inside it. Run() returns once a
 * close or quit event is handled. The tests then compare the log, the tick count and the boxes the
 * fake recorded.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Exception.h"
#include "platform/VirtualKeys.h"
#include "platform/fake/FakePlatform.h"
#include "shell/Application.h"
#include "shell/DXTimer.h"
#include "shell/Form.h"

namespace {

using platform::EventKind;
using platform::fake::FakePlatform;

// The cases fit one rule: a '.' is appended only when the last character sorts after '.'. Letters,
// digits and '/' get one. ')', '!', ' ' and ',' sort before it, and '.' itself is left alone. An
// empty message stays empty.
TEST(ExceptionDisplay, FullStopRule)
{
    struct Case {
        const char* Message;
        const char* Shown;
    };
    const Case cases[] = {
        {"Image 't1' not found", "Image 't1' not found."},
        {"Display mode cannot be changed (800x600 16bit)", "Display mode cannot be changed (800x600 16bit)"},
        {"Done.", "Done."},
        {"Stop!", "Stop!"},
        {"trailing blank ", "trailing blank "},
        {"", ""},
        {"ends in a digit 7", "ends in a digit 7."},
        {"comma,", "comma,"},  // ',' comes before '.'
        {"slash/", "slash/."}, // '/' comes after it
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExceptionDisplayText(c.Message), c.Shown) << c.Message;
}

// The caption is the name after the last '/' or '\' (mixed separators included), cut at its first
// '.', so dots in directory names do not count. The cases also fix its letter case:
// 'PROJECT1.debug.bin' shows as 'Project1', while 'tankDEMO' becomes 'tankdemo'.
TEST(ExceptionDisplay, CaptionFromTheProgramFile)
{
    struct Case {
        const char* Path;
        const char* Title;
    };
    const Case cases[] = {
        {"/usr/local/bin/Project1", "Project1"},
        {"./PROJECT1.debug.bin", "Project1"},
        {"tankDEMO", "tankdemo"},
        {"/opt/x.y/Game", "Game"},
        // What GetModuleFileNameW gives on Windows.
        {"C:\\Program Files\\Project1\\Project1.exe", "Project1"},
        {"Z:\\tmp\\a.b\\PROJECT1.EXE", "Project1"},
        {"C:\\x/y\\Game.exe", "Game"},
        {"\\\\server\\share\\Project1.exe", "Project1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ApplicationTitleFor(c.Path), c.Title) << c.Path;
}

// A main form whose clock runs a scripted tick.
struct LoopRig {
    FakePlatform fake;
    platform::Platform bundle = fake.Bundle();
    TApplication app{bundle, "/usr/bin/Project1"};
    TForm form{app};
    TDXTimer timer{app};
    std::vector<std::string> log;
    int ticks = 0;
    std::function<void()> onTick;

    // The form logs its activation and, through a watcher, the shown notice and each key release.
    // The timer logs every tick before running onTick, so a test's script runs inside the loop,
    // after the tick is already in the log.
    LoopRig()
    {
        form.OnActivate = [this](TObject&) { log.push_back("activate"); };
        form.AddWatcher([this](const WindowMessage& m) {
            if (m.Kind == MessageKind::ShowWindow)
                log.push_back("shown");
            if (m.Kind == MessageKind::KeyUp)
                log.push_back("key");
        });
        timer.Interval = 0;
        timer.OnTimer = [this](TObject&, int) {
            ++ticks;
            log.push_back("tick");
            if (onTick)
                onTick();
        };
        app.SetMainForm(&form);
        form.CreateWindowHandle();
        timer.Loaded();
        // The fake clock moves on by itself in steps of 1000 µs, so the loop sees time pass
        // without the test setting it.
        fake.Clock.AutoAdvanceUs = 1000;
    }
};

// The focus leaves and returns at tick 3. The log must still open with activate, shown, tick, and
// the activation count stays at 1. The close at tick 5 ends the run with no sixth tick.
TEST(Application, ActivationThenShownBeforeTheFirstTickAndOnlyOnce)
{
    LoopRig rig;
    rig.onTick = [&] {
        if (rig.ticks == 3) {
            rig.fake.Window.Push(EventKind::FocusLost);
            rig.fake.Window.Push(EventKind::FocusGained, 100);
        }
        if (rig.ticks == 5)
            rig.fake.Window.Push(EventKind::CloseRequest);
    };
    rig.app.Run();
    ASSERT_GE(rig.log.size(), 3u);
    EXPECT_EQ(rig.log[0], "activate");
    EXPECT_EQ(rig.log[1], "shown");
    EXPECT_EQ(rig.log[2], "tick");
    EXPECT_EQ(rig.form.ActivationCount(), 1) << "switching programs does not activate the form again";
    EXPECT_EQ(rig.ticks, 5);
}

// HandleMessage is one pass of the loop. Here the show's own messages each take a pass before the
// first tick appears.
TEST(Application, WaitingMessagesGoBeforeTicksOnePerPass)
{
    LoopRig rig;
    rig.form.Show();
    // The showing's own messages first (the focus, as SDL's window gives it:
    // the activation, the shown notice), until the clock ticks.
    for (int pass = 0; pass < 10 && std::count(rig.log.begin(), rig.log.end(), "tick") == 0; ++pass)
        rig.app.HandleMessage();
    ASSERT_EQ(rig.log, (std::vector<std::string>{"activate", "shown", "tick"}));
    rig.log.clear();
    // Three key releases are queued and five passes are run. The log shows three keys and then two
    // ticks: one message per pass, and a tick only once the queue is empty.
    for (int i = 0; i < 3; ++i)
        rig.fake.Window.Push(platform::Event{EventKind::KeyUp});
    for (int i = 0; i < 5; ++i)
        rig.app.HandleMessage();
    EXPECT_EQ(rig.log, (std::vector<std::string>{"key", "key", "key", "tick", "tick"}));
}

// Every tick throws, and each throw opens a box with the full-stopped text and the caption taken
// from the program path. The key queued while box 2 is open is logged before the next tick. The
// close pushed at box 4 ends the run, giving four boxes for four ticks.
TEST(Application, ARecurringFailureShowsItsBoxAfterEveryDismissal)
{
    LoopRig rig;
    rig.onTick = [] { throw EPictureCollectionError("Image 't1' not found"); };
    int boxes = 0;
    rig.fake.MessageBox.WhileOpen = [&] {
        // Something arrives while the box is open: it is handled before the next tick.
        if (++boxes == 2)
            rig.fake.Window.Push(platform::Event{EventKind::KeyUp});
        if (boxes == 4)
            rig.fake.Window.Push(EventKind::CloseRequest);
    };
    rig.app.Run();
    ASSERT_EQ(rig.fake.MessageBox.Boxes.size(), 4u);
    for (const auto& box : rig.fake.MessageBox.Boxes) {
        EXPECT_EQ(box.Text, "Image 't1' not found.");
        EXPECT_EQ(box.Caption, "Project1");
    }
    EXPECT_EQ(rig.log,
              (std::vector<std::string>{"activate", "shown", "tick", "tick", "key", "tick", "tick"}));
}

// EAbort shows nothing at all. With boxes unavailable, the plain Exception goes to standard error
// as caption and full-stopped text, followed by a line saying the box failed. Tick 3 pushes Quit,
// which ends the run.
TEST(Application, SilentFailuresShowNothingAndNoBoxMeansStandardError)
{
    LoopRig rig;
    rig.onTick = [&] {
        if (rig.ticks == 1)
            throw EAbort();
        if (rig.ticks == 2)
            throw Exception("Surface cannot be made");
        rig.fake.Window.Push(EventKind::Quit);
    };
    rig.fake.MessageBox.CanShow = false;
    testing::internal::CaptureStderr();
    rig.app.Run();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Project1: Surface cannot be made.\n"
                   "Project1: no message box could be shown (cause: scripted failure)\n");
    EXPECT_EQ(rig.ticks, 3);
}

TEST(Application, NoTickAfterTheCloseRequestEvenWithMessagesWaiting)
{
    // Three closing events are tried: a close request, a quit, and F4 with the flag whose absence
    // the next test shows does not close. Each is followed by five queued key releases, and no
    // tick may come after it.
    for (const auto closing : {platform::Event{EventKind::CloseRequest}, platform::Event{EventKind::Quit},
                               platform::Event{EventKind::KeyDown, platform::vk::F4, true}}) {
        LoopRig rig;
        int ticksAtClose = -1;
        rig.onTick = [&] {
            if (rig.ticks == 2) {
                rig.fake.Window.Push(closing);
                for (int i = 0; i < 5; ++i)
                    rig.fake.Window.Push(platform::Event{EventKind::KeyUp});
                ticksAtClose = rig.ticks;
            }
        };
        rig.app.Run();
        EXPECT_TRUE(rig.app.Terminated());
        EXPECT_EQ(rig.ticks, ticksAtClose);
    }
}

// With the flag false, F4 is only a key, so ticks carry on until the close request at tick 3.
TEST(Application, AltlessF4DoesNotClose)
{
    LoopRig rig;
    rig.onTick = [&] {
        if (rig.ticks == 1)
            rig.fake.Window.Push(platform::Event{EventKind::KeyDown, platform::vk::F4, false});
        if (rig.ticks == 3)
            rig.fake.Window.Push(EventKind::CloseRequest);
    };
    rig.app.Run();
    EXPECT_EQ(rig.ticks, 3);
}

// Losing the focus stops the ticks. The loop then waits once, and not forever, for the focus to
// return. Afterwards it resumes to tick 4, with the fake clock at least 5,000,000 µs on.
TEST(Application, InactiveLoopBlocksAndResumesOnActivation)
{
    LoopRig rig;
    int ticksWhenAway = -1;
    rig.onTick = [&] {
        if (rig.ticks == 2) {
            rig.fake.Window.Push(EventKind::FocusLost);
            rig.fake.Window.Push(EventKind::FocusGained, 5000);
            ticksWhenAway = rig.ticks;
        }
        if (rig.ticks == 4)
            rig.fake.Window.Push(EventKind::CloseRequest);
    };
    rig.app.Run();
    EXPECT_EQ(rig.fake.Window.Waits, 1) << "the loop waited once, for the activation";
    EXPECT_FALSE(rig.fake.Window.WaitedForever);
    EXPECT_EQ(ticksWhenAway, 2);
    EXPECT_EQ(rig.ticks, 4);
    EXPECT_GE(rig.fake.Clock.nowUs, 5000u * 1000);
}

// The watcher throws while the form is shown. The box shows the text unchanged, since it ends in
// ')', and the loop still ticks once before the close.
TEST(Application, AFailureWhileShowingIsDisplayedAndRunningGoesOn)
{
    LoopRig rig;
    rig.form.AddWatcher([](const WindowMessage& m) {
        if (m.Kind == MessageKind::ShowWindow)
            throw EDXDrawError("Display mode cannot be changed (800x600 16bit)");
    });
    rig.onTick = [&] { rig.fake.Window.Push(EventKind::CloseRequest); };
    rig.app.Run();
    ASSERT_EQ(rig.fake.MessageBox.Boxes.size(), 1u);
    EXPECT_EQ(rig.fake.MessageBox.Boxes[0].Text, "Display mode cannot be changed (800x600 16bit)");
    EXPECT_EQ(rig.ticks, 1);
}

} // namespace
