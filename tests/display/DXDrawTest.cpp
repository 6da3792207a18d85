// The display component against the fake display.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Exception.h"
#include "display/DXDraw.h"
#include "platform/fake/FakePlatform.h"

namespace {

using platform::DisplayMode;

// Logs each notification by name, in order, so a test can compare the whole sequence; OnReady lets
// a test act from inside the surfaces-ready notification, as during a restore pass.
struct Recorder : IDXDrawListener {
    std::vector<std::string> Heard;
    std::function<void()> OnReady;
    void DXDrawInitialized() override { Heard.push_back("initialized"); }
    void DXDrawSurfacesReady() override
    {
        Heard.push_back("ready");
        if (OnReady)
            OnReady();
    }
    void DXDrawFinalizing() override { Heard.push_back("finalizing"); }
};

// The client size is read through the lambda at each use, so a test may change client after
// construction and before showing.
struct DXDrawFixture : ::testing::Test {
    platform::fake::FakeClock clock;
    platform::fake::FakeDisplay display;
    platform::fake::FakeText text;
    std::pair<int, int> client{173, 142};
    // Members are destroyed in reverse order of declaration, so listener, declared before dx,
    // still exists when dx's destructor finalises and tells it.
    Recorder listener; // outlives dx, which tells it at its finalisation
    TDXDraw dx{display, clock, text, [this] { return client; }};

    DXDrawFixture()
    {
        dx.AddListener(&listener);
        // As the form has it once FormActivate ran.
        dx.Options = dx.Options + TDXDrawOptions{doFullScreen};
    }
    static bool AllPixels(const std::vector<std::uint16_t>& pixels, std::uint16_t value)
    {
        return std::all_of(pixels.begin(), pixels.end(), [&](std::uint16_t p) { return p == value; });
    }
};

// A draw built with no client-size function and never shown: only the stored defaults can be read,
// and there is no back buffer yet.
TEST_F(DXDrawFixture, StoredSettings)
{
    platform::fake::FakeDisplay d;
    TDXDraw fresh(d, clock, text, {});
    EXPECT_EQ(fresh.Display.Width, 800);
    EXPECT_EQ(fresh.Display.Height, 600);
    EXPECT_EQ(fresh.Display.BitCount(), 16);
    EXPECT_TRUE(fresh.Display.FixedBitCount);
    EXPECT_TRUE(fresh.Display.FixedRatio);
    EXPECT_FALSE(fresh.Display.FixedSize);
    EXPECT_TRUE(fresh.AutoInitialize);
    EXPECT_TRUE(fresh.AutoSize);
    EXPECT_EQ(fresh.ActiveOptions(), (TDXDrawOptions{doWaitVBlank, doCenter}));
    EXPECT_EQ(fresh.BackBuffer(), nullptr);
}

// A rejected depth throws EDXDrawError and leaves the value unchanged.
TEST(DXDrawDisplay, BitCountAcceptsOnlyTheFourDepths)
{
    DXDrawDisplay display;
    for (const int ok : {8, 16, 24, 32}) {
        display.SetBitCount(ok);
        EXPECT_EQ(display.BitCount(), ok);
    }
    for (const int bad : {0, 1, 15, 64, -16}) {
        try {
            display.SetBitCount(bad);
            ADD_FAILURE() << bad << " accepted";
        } catch (const EDXDrawError& e) {
            EXPECT_EQ(e.Message(), "It should be either of 8 or 16 or 24 or 32");
        }
        // 32 is the last depth the first loop set, so every rejection keeps it.
        EXPECT_EQ(display.BitCount(), 32);
    }
}

TEST_F(DXDrawFixture, ActiveOptionsBeforeDuringAndAfterTheInitialisedPeriod)
{
    EXPECT_EQ(dx.ActiveOptions(), (TDXDrawOptions{doFullScreen, doAllowReboot, doWaitVBlank, doCenter}));
    dx.WindowShown();
    ASSERT_TRUE(dx.Initialized());
    // While initialised only the present's members follow.
    dx.Options = dx.Options - TDXDrawOptions{doFullScreen, doWaitVBlank};
    // doFullScreen and doAllowReboot stay as initialisation fixed them, while doWaitVBlank, read
    // at each present, drops at once.
    EXPECT_EQ(dx.ActiveOptions(), (TDXDrawOptions{doFullScreen, doAllowReboot, doCenter}));
    dx.Finalize();
    // Once finalised, the options follow Options again: without doFullScreen, doAllowReboot goes
    // too, leaving doCenter.
    EXPECT_EQ(dx.ActiveOptions(), (TDXDrawOptions{doCenter}));
}

TEST_F(DXDrawFixture, InitialisesAtTheFirstShowingInTheRequestedMode)
{
    display.AvailableModes = {{640, 480, 16}, {800, 600, 16}, {800, 600, 32}};
    dx.WindowShown();
    ASSERT_TRUE(dx.Initialized());
    // 800x600x16 is listed, so the requested mode is set unchanged.
    EXPECT_EQ(display.Mode, (DisplayMode{800, 600, 16}));
    // Order of steps: open the device, set the mode, make the screen surface, then the back
    // surface.
    EXPECT_EQ(display.Log,
              (std::vector<std::string>{"open", "mode 800x600x16", "screen", "surface 800x600"}));
    ASSERT_NE(dx.BackBuffer(), nullptr);
    EXPECT_EQ(dx.BackBuffer()->Width(), 800);
    EXPECT_EQ(dx.BackBuffer()->Height(), 600);
    EXPECT_EQ(dx.SurfaceWidth, 800);
    EXPECT_EQ(listener.Heard, (std::vector<std::string>{"initialized", "ready"}));
    EXPECT_EQ(display.Clears, 1);

    // Never a second time in this run.
    dx.WindowShown();
    // The device is opened only once per object: after Finalize, neither Initialize nor another
    // showing opens it again, so the log holds a single open.
    dx.Finalize();
    dx.Initialize();
    dx.WindowShown();
    EXPECT_FALSE(dx.Initialized());
    EXPECT_EQ(std::count(display.Log.begin(), display.Log.end(), "open"), 1);
}

TEST_F(DXDrawFixture, WithoutAutoInitializeShowingDoesNothing)
{
    dx.AutoInitialize = false;
    dx.WindowShown();
    EXPECT_FALSE(dx.Initialized());
    // With AutoInitialize off, showing the window reaches the device not at all.
    EXPECT_TRUE(display.Log.empty());
}

TEST_F(DXDrawFixture, TheSubstituteModeGivesItsSizeToDisplayAndBackBuffer)
{
    // No 800x600x16 is listed; among these 16-bit modes, 1024x768 is the only one that both holds
    // 800x600 and keeps its 4:3 shape, and it is the one expected.
    display.AvailableModes = {{640, 480, 16}, {1280, 720, 16}, {1024, 768, 16}};
    dx.WindowShown();
    ASSERT_TRUE(dx.Initialized());
    EXPECT_EQ(dx.Display.Width, 1024);
    EXPECT_EQ(dx.Display.Height, 768);
    EXPECT_EQ(dx.Display.BitCount(), 16);
    TDirectDrawSurface& back = *dx.BackBuffer();
    ASSERT_EQ(back.Width(), 1024);
    ASSERT_EQ(back.Height(), 768);

    // The frame draws 800x600 at the top left; the rest stays black.
    dx.FillSurface(0);
    for (int y = 0; y < 600; ++y)
        std::fill(back.Row(y), back.Row(y) + 800, std::uint16_t{0x7777});
    dx.Present();
    ASSERT_EQ(display.Shown.size(), 1u);
    const auto& shown = display.Shown.back();
    EXPECT_EQ(shown.X, 0);
    EXPECT_EQ(shown.Y, 0);
    EXPECT_EQ(shown.Width, 1024);
    EXPECT_EQ(shown.Height, 768);
    // Row 599, column 799 is the last drawn pixel; the three indices after it are just to its
    // right, the first pixel below the drawn area, and the bottom-right corner.
    EXPECT_EQ(shown.Pixels[599 * 1024 + 799], 0x7777);
    EXPECT_EQ(shown.Pixels[599 * 1024 + 800], 0);
    EXPECT_EQ(shown.Pixels[600 * 1024], 0);
    EXPECT_EQ(shown.Pixels[767 * 1024 + 1023], 0);
}

// Each case breaks one initialisation step in a fresh fake; the message names the step, and the
// fake's cause text must travel with the exception.
TEST_F(DXDrawFixture, EachInitialisationFailure)
{
    struct Case {
        const char* Message;
        bool DirectDrawError;
        std::function<void(platform::fake::FakeDisplay&)> Arrange;
    };
    const Case cases[] = {
        {"DirectDraw cannot be initialized", true,
         [](auto& d) { d.OpenAs = platform::OpenResult::CannotCreate; }},
        {"Necessary since DirectX 7", true,
         [](auto& d) { d.OpenAs = platform::OpenResult::LacksRequiredInterface; }},
        {"Display mode cannot be changed (800x600 16bit)", false,
         [](auto& d) {
             // 800x600 is offered only in 32 bits, and the only 16-bit mode is smaller, so no mode
             // fits.
             d.AvailableModes = {{640, 480, 16}, {800, 600, 32}, {1024, 768, 24}};
         }},
        {"Primary Surface cannot be made", false, [](auto& d) { d.FailMakeScreen = true; }},
        {"Surface cannot be made", false, [](auto& d) { d.FailMakeSurface = true; }},
    };
    for (const Case& c : cases) {
        platform::fake::FakeDisplay d;
        c.Arrange(d);
        d.Cause = std::string("why: ") + c.Message;
        TDXDraw draw(d, clock, text, [] { return std::pair{800, 600}; });
        Recorder heard;
        draw.AddListener(&heard);
        draw.Options = draw.Options + TDXDrawOptions{doFullScreen};
        try {
            draw.WindowShown();
            ADD_FAILURE() << c.Message << ": no failure";
        } catch (const EDirectDrawError& e) {
            EXPECT_TRUE(c.DirectDrawError) << c.Message;
            EXPECT_EQ(e.Message(), c.Message);
            EXPECT_EQ(e.Cause(), std::string("why: ") + c.Message) << "the device's own words go with it";
        } catch (const EDXDrawError& e) {
            EXPECT_FALSE(c.DirectDrawError) << c.Message;
            EXPECT_EQ(e.Message(), c.Message);
            EXPECT_EQ(e.Cause(), std::string("why: ") + c.Message) << "the device's own words go with it";
        }
        EXPECT_FALSE(draw.Initialized()) << c.Message;
        EXPECT_EQ(draw.BackBuffer(), nullptr) << c.Message;
        // Even when a later step fails, the device opened earlier must not stay open.
        EXPECT_FALSE(d.IsOpen) << c.Message; // whatever was opened is closed
        EXPECT_TRUE(heard.Heard.empty()) << c.Message;
        EXPECT_EQ(draw.ActiveOptions(),
                  (TDXDrawOptions{doFullScreen, doAllowReboot, doWaitVBlank, doCenter}));
        // Not attempted again; the frame's calls do nothing.
        EXPECT_NO_THROW(draw.WindowShown());
        draw.FillSurface(0);
        draw.Present();
        draw.Repaint();
        EXPECT_TRUE(d.Shown.empty());
        EXPECT_EQ(std::count(d.Log.begin(), d.Log.end(), "open"), 1) << c.Message;
        // Only the open failures leave nothing to close; the three later steps fail after a
        // successful open, so they log exactly one close.
        const bool opened = c.DirectDrawError == false;
        EXPECT_EQ(std::count(d.Log.begin(), d.Log.end(), "close"), opened ? 1 : 0) << c.Message;
    }
}

TEST_F(DXDrawFixture, PresentBeforeInitialisationDoesNothing)
{
    dx.Present();
    dx.Repaint();
    dx.FillSurface(0);
    EXPECT_TRUE(display.Shown.empty());
    EXPECT_TRUE(display.Log.empty());
}

// The present that finds the surfaces lost restores them and tells the listener ready; presents
// and repaints made from inside that pass must show nothing, so only the outer present adds a
// picture.
TEST_F(DXDrawFixture, PresentDuringARestorePassDoesNothing)
{
    int presentsInPass = 0;
    listener.OnReady = [&] {
        const auto before = display.Shown.size();
        dx.Present();
        dx.Repaint();
        presentsInPass += static_cast<int>(display.Shown.size() - before);
    };
    dx.WindowShown();
    display.Lost = true;
    dx.Present();
    EXPECT_EQ(presentsInPass, 0);
    EXPECT_EQ(display.Shown.size(), 1u);
}

TEST_F(DXDrawFixture, ReportedLostSurfacesAreRestoredClearedAndShownAtOnce)
{
    dx.WindowShown();
    dx.BackBuffer()->Fill(0x4321);
    dx.Present();
    ASSERT_EQ(display.Shown.size(), 1u);

    // Another program took the screen, and the platform says so: the display
    // repaints there and then, which restores.
    display.Lost = true;
    listener.Heard.clear();
    const int clears = display.Clears;
    dx.SurfacesLost();
    EXPECT_EQ(display.Restores, 1);
    EXPECT_FALSE(display.Lost);
    EXPECT_EQ(display.Clears, clears + 1);
    EXPECT_EQ(listener.Heard, (std::vector<std::string>{"ready"}));
    ASSERT_EQ(display.Shown.size(), 2u);
    EXPECT_TRUE(AllPixels(display.Shown.back().Pixels, 0));
    EXPECT_NO_THROW(dx.DrawingCanvas().TextOut(0, 0, "x"));
}

TEST_F(DXDrawFixture, LostSurfacesAreRestoredClearedAndShownInTheSamePresent)
{
    dx.WindowShown();
    dx.Present();
    ASSERT_EQ(display.Shown.size(), 1u);

    display.Lost = true;    // the device knows; no message came
    // After the restore, the shown picture must be all zero, the restore's clear, not 0x1111.
    dx.FillSurface(0x1111); // no effect on a lost surface
    EXPECT_THROW(dx.DrawingCanvas().TextOut(0, 0, "x"), EInvalidOperation);
    listener.Heard.clear();
    const int clears = display.Clears;

    dx.Present();
    EXPECT_EQ(display.Restores, 1);
    EXPECT_FALSE(display.Lost);
    EXPECT_EQ(display.Clears, clears + 1);
    EXPECT_EQ(listener.Heard, (std::vector<std::string>{"ready"}));
    ASSERT_EQ(display.Shown.size(), 2u);
    EXPECT_TRUE(AllPixels(display.Shown.back().Pixels, 0));
    EXPECT_NO_THROW(dx.DrawingCanvas().TextOut(0, 0, "x"));
}

TEST_F(DXDrawFixture, LostAsTheDeviceAloneSaysIsRestoredToo)
{
    dx.WindowShown();
    display.Lost = true; // no message came
    EXPECT_THROW(dx.DrawingCanvas().TextOut(0, 0, "x"), EInvalidOperation);
    // The repaint restores and then shows, giving the one picture.
    dx.Repaint();
    EXPECT_EQ(display.Restores, 1);
    EXPECT_EQ(display.Shown.size(), 1u);
}

TEST_F(DXDrawFixture, AFailedRestoreSkipsThePresentAndTheNextOneTriesAgain)
{
    dx.WindowShown();
    display.Lost = true;
    display.FailRestore = true;
    listener.Heard.clear();
    dx.Present();
    EXPECT_TRUE(display.Shown.empty());
    EXPECT_TRUE(listener.Heard.empty());
    display.FailRestore = false;
    dx.Present();
    // Two restore attempts: the failed one and the one that succeeds; ready is told only after the
    // success.
    EXPECT_EQ(display.Restores, 2);
    EXPECT_EQ(display.Shown.size(), 1u);
    EXPECT_EQ(listener.Heard, (std::vector<std::string>{"ready"}));
}

TEST_F(DXDrawFixture, PresentWaitsForTheNextRefreshRepaintDoesNot)
{
    // At 50 Hz one refresh is 20,000 microseconds on the fake clock.
    display.RateHz = 50; // 20 ms
    dx.WindowShown();
    dx.Present();
    const auto first = clock.nowUs;
    dx.Present();
    // The first present already met a refresh, so the second waits one whole period.
    EXPECT_EQ(clock.nowUs, first + 20'000);
    dx.Repaint();
    EXPECT_EQ(clock.nowUs, first + 20'000);
    dx.Options = dx.Options - TDXDrawOptions{doWaitVBlank};
    dx.Present();
    EXPECT_EQ(clock.nowUs, first + 20'000);
    // Present, present, repaint, present: four pictures, but only the second waited.
    EXPECT_EQ(display.Shown.size(), 4u);

    dx.Options = dx.Options + TDXDrawOptions{doWaitVBlank};
    display.Tie = platform::RefreshTie::Unpaced;
    dx.Present();
    // With the display not paced to its refreshes, a present does not wait even with doWaitVBlank
    // set.
    EXPECT_EQ(clock.nowUs, first + 20'000);
}

// The device's refresh facts are read anew right before each use: a paced
// present and the next tick's due time; a repaint is not paced.
TEST_F(DXDrawFixture, TheRefreshIsPolledBeforeEachPacedPresentAndDueTime)
{
    dx.WindowShown();
    const int before = display.RefreshPolls;
    dx.Present();
    EXPECT_EQ(display.RefreshPolls, before + 1);
    dx.Repaint();
    EXPECT_EQ(display.RefreshPolls, before + 1);
    dx.NextTickDueUs();
    EXPECT_EQ(display.RefreshPolls, before + 2);
}

// The expected offset is (component - surface) / 2 truncated toward zero: (1001 - 800) / 2 = 100,
// (599 - 800) / 2 = -201 / 2 = -100 not -101, and (801 - 800) / 2 = 0.
TEST_F(DXDrawFixture, CentringTruncatesTowardZero)
{
    struct Case {
        std::pair<int, int> Component;
        int X, Y;
    };
    for (const Case& c : {Case{{1001, 701}, 100, 50}, Case{{800, 600}, 0, 0}, Case{{599, 499}, -100, -50},
                          Case{{801, 601}, 0, 0}}) {
        platform::fake::FakeDisplay d;
        std::pair<int, int> size = c.Component;
        TDXDraw draw(d, clock, text, [&] { return size; });
        draw.AutoSize = false;
        draw.SurfaceWidth = 800;
        draw.SurfaceHeight = 600;
        draw.Options = draw.Options - TDXDrawOptions{doWaitVBlank}; // windowed
        draw.WindowShown();
        draw.Present();
        ASSERT_EQ(d.Shown.size(), 1u);
        EXPECT_EQ(d.Shown[0].X, c.X) << c.Component.first;
        EXPECT_EQ(d.Shown[0].Y, c.Y) << c.Component.second;
        draw.Options = draw.Options - TDXDrawOptions{doCenter};
        draw.Present();
        // Without doCenter the picture goes at the top left whatever the sizes.
        EXPECT_EQ(d.Shown[1].X, 0);
        EXPECT_EQ(d.Shown[1].Y, 0);
    }
}

TEST_F(DXDrawFixture, TheBackBufferTakesTheComponentsSize)
{
    // Windowed with AutoSize on, the back buffer and SurfaceWidth/SurfaceHeight take the client
    // size.
    dx.Options = dx.Options - TDXDrawOptions{doFullScreen};
    client = {320, 200};
    dx.WindowShown();
    ASSERT_NE(dx.BackBuffer(), nullptr);
    EXPECT_EQ(dx.BackBuffer()->Width(), 320);
    EXPECT_EQ(dx.BackBuffer()->Height(), 200);
    EXPECT_EQ(dx.SurfaceWidth, 320);
    EXPECT_EQ(dx.SurfaceHeight, 200);
}

TEST_F(DXDrawFixture, InFullScreenTheComponentHasTheModesSize)
{
    client = {1920, 1080};
    dx.WindowShown();
    // In full screen the back buffer has the mode's 800 pixels, not the client's 1920, and no
    // centring offset appears.
    EXPECT_EQ(dx.BackBuffer()->Width(), 800);
    dx.Present();
    EXPECT_EQ(display.Shown.back().X, 0);
}

TEST_F(DXDrawFixture, TheCanvasIsMadeOnceAndHoldsBackThePresentWhileItsContextIsOut)
{
    display.Ppi = 120;
    dx.WindowShown();
    TDirectDrawSurfaceCanvas& canvas = dx.DrawingCanvas();
    EXPECT_EQ(&dx.DrawingCanvas(), &canvas);
    EXPECT_EQ(canvas.Surface(), dx.BackBuffer());
    canvas.Font.SetSize(10);
    // A negative height is the character height in pixels: 10 points at 120 ppi is 10 * 120 / 72 =
    // 16.67, rounded to 17.
    EXPECT_EQ(canvas.Font.Height(), -17);

    canvas.TextOut(0, 0, "x");
    dx.Present();
    // While the canvas holds the surface's context after TextOut, a present shows nothing; Release
    // lets the next one through.
    EXPECT_TRUE(display.Shown.empty());
    canvas.Release();
    dx.Present();
    EXPECT_EQ(display.Shown.size(), 1u);
}

TEST_F(DXDrawFixture, FinalisationTellsTheImageSetThenReleasesTheScreen)
{
    struct Checker : IDXDrawListener {
        TDXDraw* Draw = nullptr;
        bool HadBackBufferWhenTold = false;
        void DXDrawInitialized() override {}
        void DXDrawSurfacesReady() override {}
        void DXDrawFinalizing() override { HadBackBufferWhenTold = Draw->BackBuffer() != nullptr; }
    } checker;
    checker.Draw = &dx;
    dx.AddListener(&checker);
    dx.WindowShown();
    dx.WindowDestroyed();
    // The listener is told while the back buffer still exists, so it can release anything it made
    // from it before the screen goes.
    EXPECT_TRUE(checker.HadBackBufferWhenTold);
    EXPECT_EQ(listener.Heard, (std::vector<std::string>{"initialized", "ready", "finalizing"}));
    EXPECT_FALSE(dx.Initialized());
    EXPECT_EQ(dx.BackBuffer(), nullptr);
    EXPECT_EQ(display.Log.back(), "close");
    dx.Finalize();
    // A second Finalize after the window's destruction closes nothing more.
    EXPECT_EQ(std::count(display.Log.begin(), display.Log.end(), "close"), 1);
}

TEST_F(DXDrawFixture, FillSurfaceClearsTheWholeBackBuffer)
{
    dx.WindowShown();
    dx.BackBuffer()->Fill(0xABCD);
    dx.FillSurface(0);
    const TDirectDrawSurface& back = *dx.BackBuffer();
    // Every one of the 800 x 600 pixels must be zero, not just the visible part.
    EXPECT_TRUE(std::all_of(back.Pixels(), back.Pixels() + 800 * 600, [](auto p) { return p == 0; }));
}

} // namespace
