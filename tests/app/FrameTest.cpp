// The picture the whole form presents, tick by tick, on the scripted platform.

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FormRig.h"

namespace {

using namespace apptest;
using platform::EventKind;

// The picture of one tick as it should be: the field, the tank image placed
// by a quarter turn, the status line over both.
Frame Expected(const FormRig& rig, const char* tankImage, int x, int y, const QuarterTurn& turn,
               const std::string& angleText, std::int32_t fps)
{
    Frame f = Copy(rig.Image("back"));
    PutTank(f, rig.Image(tankImage), x, y, turn);
    PutStatusLine(f, angleText, fps);
    return f;
}

// Just the field and the status line.
Frame FieldAndStatus(const FormRig& rig, const std::string& angleText, std::int32_t fps)
{
    Frame f = Copy(rig.Image("back"));
    PutStatusLine(f, angleText, fps);
    return f;
}

// The desktop lists the program by the application's title; the form's
// caption stays a stored setting that nothing shows.
TEST(Frame, TheWindowIsKnownByTheApplicationTitleNotTheCaption)
{
    FormRig rig;
    rig.Start();
    EXPECT_EQ(rig.fake.Window.Settings.Title, "Project1");
    EXPECT_EQ(rig.form->Caption, "Form1");
}

TEST(Frame, TheFirstPictureIsFieldTankAndStatusLine)
{
    FormRig rig;
    rig.Start();
    rig.Tick();

    ASSERT_EQ(rig.fake.Display.Shown.size(), 1u);
    const auto& shown = rig.Last();
    EXPECT_EQ(shown.X, 0);
    EXPECT_EQ(shown.Y, 0);
    EXPECT_TRUE(SameFrame(Copy(shown), Expected(rig, "t1", 400, 300, QuarterTurns[0], "0", 0)));

    // Above the status line only the tank's visible pixels differ from the
    // field: nothing of the clearing black or of the tank's white ground shows.
    const Frame back = Copy(rig.Image("back"));
    const Frame frame = Copy(shown);
    int left = ScreenWidth, top = ScreenHeight, right = -1, bottom = -1;
    for (int y = 0; y < StatusTop; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
            if (frame.At(x, y) != back.At(x, y)) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    EXPECT_EQ(left, 383);
    EXPECT_EQ(top, 278);
    EXPECT_EQ(right, 417);
    EXPECT_EQ(bottom, 319);
}

// The tank placed between ticks at quarter-turn headings: turned, cut at the
// edges, gone when wholly off, and under the status texts.
TEST(Frame, TankAtQuarterTurnsAcrossTheEdgesAndUnderTheStatusLine)
{
    struct Case {
        const char* Name;
        int X, Y;
        int Turn; // index into QuarterTurns
    };
    const Case cases[] = {
        {"heading 64: gun to the right", 400, 300, 1},
        {"heading 128: gun down", 400, 300, 2},
        {"heading 192: gun to the left", 400, 300, 3},
        {"across the left edge", 5, 300, 0},
        {"across the right edge", 797, 200, 1},
        {"across the top edge", 400, 4, 2},
        {"across the bottom right corner", 790, 596, 3},
        {"across the top left corner", 0, 0, 0},
        {"under the heading text", 262, 575, 0},
        {"under the frame rate", 60, 580, 1},
        {"wholly off to the left", -30, 300, 0},
        {"wholly off below", 400, 630, 2},
        {"far off", 100000, -100000, 0},
    };
    FormRig rig;
    rig.Start();
    rig.Tick();
    for (const Case& c : cases) {
        TankX = c.X;
        TankY = c.Y;
        Angle = QuarterTurns[c.Turn].Angle;
        rig.Tick();
        EXPECT_TRUE(SameFrame(Copy(rig.Last()), Expected(rig, "t1", c.X, c.Y, QuarterTurns[c.Turn],
                                                         std::to_string(Angle), rig.fpsAtTick.back())))
            << c.Name;
    }

    // Wholly off, only the field and the status line remain.
    TankX = -30;
    TankY = 300;
    Angle = 0;
    rig.Tick();
    EXPECT_TRUE(SameFrame(Copy(rig.Last()), FieldAndStatus(rig, "0", rig.fpsAtTick.back())));
}

// Headings outside 0 ... 255 draw as their remainder; the status line shows
// the heading as the tick left it, before the wrap.
TEST(Frame, HeadingsOutsideTheTurnDrawAsTheirRemainder)
{
    struct Case {
        int Before;
        int Key;
        const char* Shown; // on the status line
        int After;         // once the tick has wrapped it
        int SameAs;        // the heading it draws as
    };
    const Case cases[] = {
        {0, VkLeft, "-3", -3, 253},
        {255, VkRight, "258", 0, 2},
        {-255, VkLeft, "-258", 0, 254},
    };
    FormRig rig;
    rig.Start();
    rig.Tick();
    for (const Case& c : cases) {
        Angle = c.Before;
        rig.Hold({c.Key});
        rig.Tick();
        EXPECT_EQ(AngleText, c.Shown);
        EXPECT_EQ(Angle, c.After);
        const Frame turned = Copy(rig.Last());
        const std::int32_t fps = rig.fpsAtTick.back();

        Angle = c.SameAs;
        rig.Hold({});
        rig.Tick();
        const Frame same = Copy(rig.Last());

        EXPECT_TRUE(SameRows(turned, same, 0, StatusTop)) << c.Shown << " against " << c.SameAs;
        EXPECT_TRUE(SameRows(turned, FieldAndStatus(rig, c.Shown, fps), StatusTop, ScreenHeight)) << c.Shown;
    }
}

// Holding up from a standing start: one image step per tick, 18 ticks a cycle.
TEST(Frame, DrivingRunsThroughTheTrackImages)
{
    FormRig rig;
    rig.Start();
    rig.Tick(); // standing: t1
    rig.Hold({VkUp});
    rig.Tick(19);

    const char* const images[] = {"t1", "t2", "t3", "t4", "t5", "t6"};
    std::vector<std::string> seen;
    for (std::size_t k = 0; k < rig.fake.Display.Shown.size(); ++k) {
        const sim::TankState& tank = rig.tankAfterTick[k];
        const Frame shown = Copy(rig.fake.Display.Shown[k]);
        std::string which = "?";
        for (const char* name : images) {
            Frame f = Copy(rig.Image("back"));
            PutTank(f, rig.Image(name), tank.TankX, tank.TankY, QuarterTurns[0]);
            if (SameRows(shown, f, tank.TankY - 23, tank.TankY + 23))
                which = name;
        }
        seen.push_back(which);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"t1", "t1", "t2", "t2", "t2", "t3", "t3", "t3", "t4", "t4",
                                              "t4", "t5", "t5", "t5", "t6", "t6", "t6", "t6", "t1", "t1"}));
    EXPECT_EQ(rig.tankAfterTick.back().TankY, 300 - 19 * 5);
}

// Turning through whole circles both ways, the status line's texts are
// rendered once each and drawn from the canvas's cache after that: a turning
// tank renders no text each tick.
TEST(Frame, ATurningTankRendersEachTextOfTheStatusLineOnce)
{
    FormRig rig;
    rig.Start();
    std::set<std::string> drawn;
    const auto turn = [&](int key) {
        rig.Hold({key});
        for (int tick = 0; tick < 3 * 87; ++tick) {
            rig.Tick();
            drawn.insert(AngleText);
            drawn.insert(FrameRateText(rig.form->DXTimer1->FramesPerSecond()));
        }
    };
    turn(VkRight);
    turn(VkLeft);
    turn(VkRight);
    EXPECT_GT(drawn.size(), 2u * 87);
    EXPECT_EQ(rig.form->DXDraw1->DrawingCanvas().Renders(), static_cast<int>(drawn.size()));
}

// The status line reads "fps:0" until the clock has measured its first
// second of ticks, then the measured rate: at the display's pace of 60 a
// second, 60 once running. The first window opens when the program comes to
// the front (the focus its window's first showing brings, as SDL's does), a
// reading before the first tick, and reads 61: the first present, which lays
// the refresh grid, does not wait, so one tick more falls into it.
TEST(Frame, FrameRateReadsZeroUntilTheFirstMeasurement)
{
    FormRig rig;
    rig.Start();
    rig.Tick(130);
    ASSERT_EQ(rig.fake.Display.Shown.size(), 130u);

    const auto first =
        std::find_if(rig.fpsAtTick.begin(), rig.fpsAtTick.end(), [](std::int32_t fps) { return fps != 0; });
    ASSERT_NE(first, rig.fpsAtTick.end());
    const auto measured = static_cast<std::size_t>(first - rig.fpsAtTick.begin());
    // The window opens when the clock resumes, a reading before the first tick.
    EXPECT_GE(rig.tickTimesUs[measured] - rig.tickTimesUs[0], 999'000u);
    EXPECT_LT(rig.tickTimesUs[measured - 1] - rig.tickTimesUs[0], 1'000'000u);
    EXPECT_EQ(*first, 61);
    EXPECT_EQ(rig.fpsAtTick.back(), 60);

    for (const std::size_t k : {std::size_t{0}, measured - 1, measured, std::size_t{129}}) {
        EXPECT_TRUE(SameRows(Copy(rig.fake.Display.Shown[k]), FieldAndStatus(rig, "0", rig.fpsAtTick[k]),
                             StatusTop, ScreenHeight))
            << "tick " << k + 1;
        EXPECT_EQ(rig.fpsAtTick[k] == 0, k < measured) << "tick " << k + 1;
    }
}

// A focus that comes late (a window manager slow to hand it over) opens the
// first window late: the frame rate is measured from the activation, not
// from the end of loading.
TEST(Frame, TheFirstFrameRateWindowOpensAtTheActivation)
{
    FormRig rig;
    rig.fake.Window.Focused = false; // shown without the focus
    rig.Start();
    rig.fake.Window.Focused = true;
    rig.fake.Window.Push(EventKind::FocusGained, 300);
    const std::uint64_t focusUs = rig.fake.Clock.nowUs + 300'000;
    rig.Tick(150);

    const auto first =
        std::find_if(rig.fpsAtTick.begin(), rig.fpsAtTick.end(), [](std::int32_t fps) { return fps != 0; });
    ASSERT_NE(first, rig.fpsAtTick.end());
    const auto measured = static_cast<std::size_t>(first - rig.fpsAtTick.begin());
    EXPECT_GE(rig.tickTimesUs[measured], focusUs + 999'000);
    EXPECT_LT(rig.tickTimesUs[measured - 1], focusUs + 1'000'000);
    // The activation opens the window anew but keeps the count of ticks
    // since the last reading, so those before it count too.
    EXPECT_GT(*first, 61);
}

// Without 800 x 600 at 16 bits the next 4:3 mode is taken: the picture stands
// at the top left of the larger screen and the rest stays black.
TEST(Frame, InTheSubstituteModeThePictureStandsAtTheTopLeft)
{
    FormRig rig;
    rig.fake.Display.AvailableModes = {{640, 480, 16}, {800, 600, 32}, {1024, 768, 16}, {1280, 960, 16}};
    rig.Start();
    rig.Tick();

    ASSERT_EQ(rig.fake.Display.Shown.size(), 1u);
    const auto& shown = rig.Last();
    ASSERT_EQ(shown.Width, 1024);
    ASSERT_EQ(shown.Height, 768);
    EXPECT_EQ(shown.X, 0);
    EXPECT_EQ(shown.Y, 0);
    const Frame picture = Expected(rig, "t1", 400, 300, QuarterTurns[0], "0", 0);
    Frame expected{1024, 768, std::vector<std::uint16_t>(1024 * 768, 0)};
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
            expected.Put(x, y, picture.At(x, y));
    EXPECT_TRUE(SameFrame(Copy(shown), expected));
}

// A display that cannot be initialised: the box with the fixed message, the
// machine's cause on standard error, then ticks that move the tank and
// present nothing.
TEST(Frame, WithoutADisplayTheClockTicksAndTheTankMoves)
{
    FormRig rig;
    rig.fake.Display.AvailableModes = {{640, 480, 16}, {800, 600, 8}, {1024, 768, 32}};
    rig.fake.Display.Cause = "the monitor takes no such mode";
    testing::internal::CaptureStderr();
    rig.Start();
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(),
        "Project1: Display mode cannot be changed (800x600 16bit) (cause: the monitor takes no such mode)\n");
    ASSERT_EQ(rig.fake.MessageBox.Boxes.size(), 1u);
    EXPECT_EQ(rig.fake.MessageBox.Boxes[0].Text, "Display mode cannot be changed (800x600 16bit)");
    EXPECT_EQ(rig.fake.MessageBox.Boxes[0].Caption, "Project1");

    rig.Hold({VkUp});
    rig.Tick(10);
    EXPECT_EQ(rig.ticks, 10);
    EXPECT_EQ(TankX, 400);
    EXPECT_EQ(TankY, 300 - 10 * 5);
    EXPECT_EQ(TrackFrame, 11);
    EXPECT_TRUE(rig.fake.Display.Shown.empty());
    EXPECT_EQ(rig.fake.MessageBox.Boxes.size(), 1u) << "the ticks themselves fail nowhere";
}

// The canvas cannot draw on a lost back buffer: the tick ends at the first
// text, so neither the wrap nor the present happens; the window is repainted
// when the failure's box goes, which restores, and the next tick goes on from
// the unwrapped heading.
TEST(Frame, AFailingCanvasEndsTheTickBeforeTheWrapAndThePresent)
{
    FormRig rig;
    rig.Start();
    rig.Tick();
    ASSERT_EQ(rig.fake.Display.Shown.size(), 1u);

    Angle = 253;
    rig.Hold({VkRight});
    rig.fake.Display.Lost = true;
    rig.Tick();
    ASSERT_EQ(rig.fake.MessageBox.Boxes.size(), 1u);
    EXPECT_EQ(rig.fake.MessageBox.Boxes[0].Text, "Canvas does not allow drawing.");
    EXPECT_EQ(rig.fake.MessageBox.Boxes[0].Caption, "Project1");
    EXPECT_EQ(Angle, 256) << "not wrapped";
    EXPECT_EQ(AngleText, "256");
    EXPECT_EQ(rig.fake.Display.Restores, 1) << "restored by the repaint after the box";
    EXPECT_EQ(rig.fake.Display.Shown.size(), 2u) << "only the repaint's picture";

    rig.Hold({});
    rig.Tick();
    EXPECT_EQ(rig.fake.Display.Restores, 1);
    EXPECT_EQ(rig.fake.MessageBox.Boxes.size(), 1u);
    EXPECT_EQ(Angle, 0) << "wrapped by the tick after";
    ASSERT_EQ(rig.fake.Display.Shown.size(), 3u) << "the repaint's picture, then the tick's";
    EXPECT_TRUE(SameFrame(Copy(rig.Last()),
                          Expected(rig, "t1", 400, 300, QuarterTurns[0], "256", rig.fpsAtTick.back())));
}

// Another program takes the focus: no tick while it has it; back again, the
// tank is where it was and the form is not activated a second time.
TEST(Frame, SwitchingAwayAndBackKeepsTheTankInPlace)
{
    FormRig rig;
    rig.Start();
    rig.Hold({VkUp});
    rig.Tick(3);
    ASSERT_EQ(TankY, 285);

    const std::uint64_t away = rig.fake.Clock.nowUs;
    rig.fake.Window.Push(EventKind::FocusLost);
    rig.fake.Window.Push(EventKind::FocusGained, 500);
    rig.Tick();
    EXPECT_GE(rig.tickTimesUs.back(), away + 500'000) << "a tick ran while another program was active";
    EXPECT_EQ(rig.form->ActivationCount(), 1);
    EXPECT_EQ(TankX, 400);
    EXPECT_EQ(TankY, 280) << "one step further than before, not back at the start";
    EXPECT_EQ(TrackFrame, 5);
    EXPECT_TRUE(SameFrame(Copy(rig.Last()),
                          Expected(rig, "t2", 400, 280, QuarterTurns[0], "0", rig.fpsAtTick.back())));
}

// Surfaces lost mid-run, by the device or by the platform's report. A loss
// the platform reports is restored at once, by a repaint, before any tick
// sees it. A loss only the tick finds fails that tick at the canvas; the
// failure's box covered the window, so it is repainted when the box goes, and
// that restores. Either way the pictures are afterwards those of an
// undisturbed run.
TEST(Frame, AfterLostSurfacesThePicturesAreThoseOfAnUndisturbedRun)
{
    struct Case {
        const char* Name;
        void (*Lose)(FormRig&);
        std::size_t Boxes;
    };
    const Case cases[] = {
        {"the device lost its screen", [](FormRig& r) { r.fake.Display.Lost = true; }, 1},
        {"the platform reported the loss", [](FormRig& r) { r.fake.Window.Push(EventKind::SurfacesLost); },
         0},
    };
    // Turning while driving: no picture repeats. The unit's state is one per
    // program, so the runs take turns.
    std::vector<platform::fake::FakeDisplay::Picture> undisturbed;
    {
        FormRig rig;
        rig.Start();
        rig.Hold({VkUp, VkRight});
        rig.Tick(12);
        undisturbed = rig.fake.Display.Shown;
    }
    for (const Case& c : cases) {
        FormRig rig;
        rig.Start();
        rig.Hold({VkUp, VkRight});
        rig.Tick(5);
        c.Lose(rig);
        rig.Tick(7); // ticks 6 ... 12, the first of them failing when only the device knows
        EXPECT_FALSE(rig.fake.Display.Lost) << c.Name;
        EXPECT_EQ(rig.fake.MessageBox.Boxes.size(), c.Boxes) << c.Name;
        if (c.Boxes == 1) {
            EXPECT_EQ(rig.fake.MessageBox.Boxes[0].Text, "Canvas does not allow drawing.");
        }
        const auto& shown = rig.fake.Display.Shown;
        ASSERT_EQ(shown.size(), 5u + 1u + 7u - c.Boxes) << c.Name << ": the ticks and one repaint";
        for (std::size_t k = 0; k < 6; ++k)
            EXPECT_TRUE(
                SameFrame(Copy(shown[shown.size() - 1 - k]), Copy(undisturbed[undisturbed.size() - 1 - k])))
                << c.Name << ": tick " << 12 - k;
    }
}

// No window: the course ends with status 1, the failure and its cause on
// standard error, and nothing shown.
TEST(Frame, WithoutAWindowTheProgramEndsWithTheCause)
{
    platform::fake::FakePlatform fake;
    fake.Window.FailCreate = true;
    fake.Window.Cause = "no display server";
    platform::Platform bundle = fake.Bundle();
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunProgram(bundle, "/usr/bin/Project1"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Project1: Error creating window (cause: no display server)\n");
    EXPECT_TRUE(fake.MessageBox.Boxes.empty());
    EXPECT_EQ(Form1, nullptr);
}

} // namespace
