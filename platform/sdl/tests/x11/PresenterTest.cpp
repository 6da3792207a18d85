// The presenters on a real X server (Xvfb) with Mesa's GL: the GPU presenter
// forced onto opengl and read back before the present, the choice as the
// platform makes it, and the fall back to the CPU presenter.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Harness.h"
#include "Picture.h"
#include "display/FramePacer.h"
#include "platform/present/SharpScaler.h"
#include "platform/sdl/GpuPresenter.h"
#include "platform/sdl/SdlClock.h"
#include "platform/sdl/SdlDisplay.h"
#include "platform/sdl/SdlPlatform.h"

namespace {

using platform::present::PresenterChoice;
using platform::present::PresenterClass;
using platform::present::PresenterKind;
using platform::sdl::GpuStep;
using platform::sdl::SdlDisplay;

constexpr int Width = 800, Height = 600;
const PresenterChoice Cpu{PresenterClass::Cpu, {}};
const PresenterChoice OpenGl{PresenterClass::Gpu, "opengl"};

// Flat patches with noise and hard edges: every kind of neighbour a scale
// has to deal with.
std::vector<std::uint16_t> Picture()
{
    std::vector<std::uint16_t> p(static_cast<std::size_t>(Width) * Height);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const std::uint32_t noise = (x * 2654435761u + y * 40503u) >> 7;
            const bool flat = ((x / 37) + (y / 23)) % 3 != 0;
            p[static_cast<std::size_t>(y) * Width + x] =
                flat ? static_cast<std::uint16_t>(0x8410 + ((x / 37) * 0x0841 & 0x7BEF))
                     : static_cast<std::uint16_t>(noise);
        }
    return p;
}

struct ReadBack {
    int Width = 0, Height = 0;
    std::vector<std::uint16_t> Pixels;
    std::uint16_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
};

class Presenters : public testing::Test {
protected:
    void StartServer(int width, int height)
    {
        server_ = std::make_unique<e2e::XServer>(width, height);
        ASSERT_TRUE(server_->Ok());
        setenv("DISPLAY", server_->Name().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    void TearDown() override
    {
        display_.reset();
        if (window_)
            SDL_DestroyWindow(window_);
        window_ = nullptr;
        if (SDL_WasInit(SDL_INIT_VIDEO))
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        server_.reset();
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, nullptr);
        unsetenv("SDL_RENDER_DRIVER");
    }

    // The display with that choice on a full-screen window made for GL, its
    // 800x600 mode set and its screen made.
    SdlDisplay& Start(const PresenterChoice& choice, std::function<bool(GpuStep)> refuse = {})
    {
        if (!window_)
            window_ = SDL_CreateWindow("test", 0, 0, Width, Height,
                                       SDL_WINDOW_BORDERLESS | SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
        EXPECT_NE(window_, nullptr) << SDL_GetError();
        display_ = std::make_unique<SdlDisplay>([this] { return window_; }, choice);
        display_->RefuseGpuStep = std::move(refuse);
        EXPECT_EQ(display_->Open(), platform::OpenResult::Ok);
        EXPECT_TRUE(display_->SetMode({Width, Height, 16}));
        EXPECT_TRUE(display_->MakeScreen());
        return *display_;
    }

    // Shows the picture and reads the frame back just before its present.
    ReadBack Show(const std::vector<std::uint16_t>& picture)
    {
        ReadBack back;
        display_->BeforePresent = [&](const platform::sdl::Frame& frame) {
            EXPECT_TRUE(frame.ReadRgb565(back.Pixels, back.Width, back.Height)) << SDL_GetError();
        };
        EXPECT_TRUE(display_->ShowPicture(picture.data(), Width, Width, Height, 0, 0));
        display_->BeforePresent = nullptr;
        return back;
    }

    std::unique_ptr<e2e::XServer> server_;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<SdlDisplay> display_;
};

TEST_F(Presenters, GpuAtWholeScalesCopiesEveryPixelExactly)
{
    for (const int scale : {1, 2}) {
        StartServer(Width * scale, Height * scale);
        Start(OpenGl);
        ASSERT_EQ(display_->ActivePresenter(), PresenterKind::Gpu);
        const auto picture = Picture();
        const ReadBack shown = Show(picture);
        ASSERT_EQ(shown.Width, Width * scale);
        ASSERT_EQ(shown.Height, Height * scale);
        long wrong = 0;
        for (int y = 0; y < shown.Height; ++y)
            for (int x = 0; x < shown.Width; ++x)
                wrong += shown.At(x, y) != picture[static_cast<std::size_t>(y / scale) * Width + x / scale];
        EXPECT_EQ(wrong, 0) << "at " << scale << "x";
        TearDown();
    }
}

// How far a is from b, channel by channel in 5- or 6-bit steps: the lowest
// and the highest of the three differences.
std::pair<int, int> ChannelSteps(std::uint16_t a, std::uint16_t b)
{
    const int d[3] = {(a >> 11) - (b >> 11), ((a >> 5) & 63) - ((b >> 5) & 63), (a & 31) - (b & 31)};
    return {std::min({d[0], d[1], d[2]}), std::max({d[0], d[1], d[2]})};
}

// The tank turning: after the first picture only the changed rectangles go
// up to the texture, and every frame read back is exactly its picture.
TEST_F(Presenters, GpuUploadsOnlyWhatChangedAndEveryFrameIsItsPicture)
{
    StartServer(Width, Height);
    Start(OpenGl);
    ASSERT_EQ(display_->ActivePresenter(), PresenterKind::Gpu);
    e2e::ExpectedPictures expected;
    long long uploadedAfterFirst = 0;
    bool firstWhole = false;
    for (int n = 0; n < 12; ++n) {
        const auto picture = expected.Frame(e2e::AfterRightTurns(n), 60 - n % 3);
        ReadBack back;
        display_->BeforePresent = [&](const platform::sdl::Frame& frame) {
            EXPECT_TRUE(frame.ReadRgb565(back.Pixels, back.Width, back.Height)) << SDL_GetError();
            if (n == 0)
                firstWhole = frame.Whole();
            else
                for (const SDL_Rect& r : *frame.Updated)
                    uploadedAfterFirst += static_cast<long long>(r.w) * r.h;
        };
        ASSERT_TRUE(display_->ShowPicture(picture.data(), Width, Width, Height, 0, 0));
        display_->BeforePresent = nullptr;
        ASSERT_TRUE(back.Pixels == picture) << "frame " << n;
    }
    EXPECT_TRUE(firstWhole);
    EXPECT_LT(uploadedAfterFirst, 11LL * Width * Height / 10) << "a tenth of the picture a frame at most";
}

// The program's own first frame through both paths. The GPU filters in 8
// bits and rounds; the CPU scaler rounds each channel down, once across and
// once down the picture, so where a pixel is mixed both ways it may lie up to
// two steps below the GPU's, never more than one above.
TEST_F(Presenters, GpuAtFractionalScalesMatchesTheCpuScalerBetweenBlackBars)
{
    // 1024x768 and 1440x1080 pictures on wider screens.
    struct Case {
        int ScreenWidth, ScreenHeight, PictureWidth, PictureHeight;
    };
    e2e::ExpectedPictures expected;
    const auto picture = expected.Frame(e2e::Pose{}, 60);
    for (const Case c : {Case{1366, 768, 1024, 768}, Case{1920, 1080, 1440, 1080}}) {
        const std::string size = std::to_string(c.ScreenWidth) + "x" + std::to_string(c.ScreenHeight);
        StartServer(c.ScreenWidth, c.ScreenHeight);
        Start(OpenGl);
        ASSERT_EQ(display_->ActivePresenter(), PresenterKind::Gpu);
        const auto* gpu = dynamic_cast<const platform::sdl::GpuPresenter*>(display_->ActivePresenterObject());
        ASSERT_NE(gpu, nullptr);
        EXPECT_EQ(gpu->TargetScale(), 2) << size;
        const ReadBack shown = Show(picture);
        const SDL_Rect r = display_->PictureRect();
        ASSERT_EQ(r.w, c.PictureWidth);
        ASSERT_EQ(r.h, c.PictureHeight);
        ASSERT_EQ(r.x, (c.ScreenWidth - c.PictureWidth) / 2);

        platform::present::SharpScaler cpu(Width, Height, r.w, r.h);
        std::vector<std::uint16_t> want(static_cast<std::size_t>(r.w) * r.h);
        cpu.Scale(picture.data(), Width, want.data(), r.w);
        int lowest = 0, highest = 0;
        long barPixels = 0, beyondOneStep = 0;
        for (int y = 0; y < shown.Height; ++y)
            for (int x = 0; x < shown.Width; ++x) {
                const std::uint16_t got = shown.At(x, y);
                if (x < r.x || x >= r.x + r.w || y < r.y || y >= r.y + r.h) {
                    barPixels += got != 0;
                    continue;
                }
                const auto [low, high] =
                    ChannelSteps(got, want[static_cast<std::size_t>(y - r.y) * r.w + (x - r.x)]);
                lowest = std::min(lowest, low);
                highest = std::max(highest, high);
                beyondOneStep += low < -1 || high > 1;
            }
        EXPECT_EQ(barPixels, 0) << size << ": the bars are black";
        EXPECT_GE(lowest, -1) << size;
        EXPECT_LE(highest, 2) << size;
        EXPECT_LT(beyondOneStep, static_cast<long>(r.w) * r.h / 100) << size;
        if (testing::Test::HasFailure())
            e2e::KeepForInspection("gpu-" + size, shown.Pixels, shown.Width, shown.Height);
        TearDown();
    }
}

TEST_F(Presenters, TheChoiceOnXvfbWithMesaIsTheCpuPresenterUnlessForced)
{
    struct Case {
        const char* Hint;
        PresenterClass Class;
        PresenterKind Kind;
    };
    for (const Case c : {Case{nullptr, PresenterClass::Cpu, PresenterKind::WindowSurface},
                         Case{"software", PresenterClass::Cpu, PresenterKind::WindowSurface},
                         Case{"opengl", PresenterClass::Gpu, PresenterKind::Gpu},
                         Case{"opengles2", PresenterClass::Gpu, PresenterKind::Gpu}}) {
        auto server = std::make_unique<e2e::XServer>(1024, 768);
        ASSERT_TRUE(server->Ok());
        setenv("DISPLAY", server->Name().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        if (c.Hint)
            setenv("SDL_RENDER_DRIVER", c.Hint, 1);
        else
            unsetenv("SDL_RENDER_DRIVER");
        const std::string name = c.Hint ? c.Hint : "default";
        {
            platform::sdl::SdlPlatform sdl;
            ASSERT_TRUE(sdl.Ok()) << sdl.Error();
            platform::Platform bundle = sdl.Bundle();
            auto& display = dynamic_cast<SdlDisplay&>(bundle.Display);
            EXPECT_EQ(display.Choice().Class, c.Class) << name;
            // ...and it works: the window made, shown and the picture on it.
            ASSERT_TRUE(bundle.Window.Create({0, 0, 173, 142, "Project1", true}));
            bundle.Window.Show();
            ASSERT_EQ(display.Open(), platform::OpenResult::Ok);
            ASSERT_TRUE(display.SetMode({Width, Height, 16}));
            ASSERT_TRUE(display.MakeScreen()) << name;
            EXPECT_EQ(display.ActivePresenter(), c.Kind) << name;
            const auto picture = Picture();
            ASSERT_TRUE(display.ShowPicture(picture.data(), Width, Width, Height, 0, 0)) << name;
            const SDL_Rect r = display.PictureRect();
            EXPECT_EQ(r.w, 1024) << name;
            std::vector<std::uint16_t> screen;
            const bool shown = e2e::WaitFor(std::chrono::seconds(5), [&] {
                display.ShowPicture(picture.data(), Width, Width, Height, 0, 0);
                screen = server->Screen();
                // A flat patch, away from its edges, scales to itself.
                return screen[static_cast<std::size_t>(14) * 1024 + 70] ==
                       picture[static_cast<std::size_t>(11) * Width + 55];
            });
            ASSERT_TRUE(shown) << name << ": the screen shows " << screen[14 * 1024 + 70];
            display.Close();
            bundle.Window.Destroy();
        }
    }
}

TEST_F(Presenters, ARefusedGpuStepFallsBackToTheCpuPresentersPicture)
{
    StartServer(1366, 768);
    const auto picture = Picture();
    Start(Cpu);
    ASSERT_EQ(display_->ActivePresenter(), PresenterKind::WindowSurface);
    const ReadBack cpu = Show(picture);
    display_.reset();
    for (const GpuStep step : {GpuStep::Renderer, GpuStep::Texture, GpuStep::RenderTarget}) {
        Start(OpenGl, [step](GpuStep asked) { return asked == step; });
        EXPECT_EQ(display_->ActivePresenter(), PresenterKind::WindowSurface) << static_cast<int>(step);
        const ReadBack shown = Show(picture);
        EXPECT_EQ(shown.Width, cpu.Width);
        EXPECT_TRUE(shown.Pixels == cpu.Pixels) << "step " << static_cast<int>(step);
        display_.reset();
    }
    // Nothing refused: the GPU presenter itself.
    Start(OpenGl, [](GpuStep) { return false; });
    EXPECT_EQ(display_->ActivePresenter(), PresenterKind::Gpu);
}

TEST_F(Presenters, ARebuiltGpuPresenterShowsTheSamePicture)
{
    StartServer(1366, 768);
    Start(OpenGl);
    const auto picture = Picture();
    const ReadBack before = Show(picture);
    // What a device reset does: the screen is lost and made again.
    display_->MarkLost();
    EXPECT_FALSE(display_->ShowPicture(picture.data(), Width, Width, Height, 0, 0));
    ASSERT_TRUE(display_->RestoreScreen());
    EXPECT_EQ(display_->ActivePresenter(), PresenterKind::Gpu);
    const ReadBack after = Show(picture);
    EXPECT_TRUE(after.Pixels == before.Pixels);
}

} // namespace

namespace {

// Whatever SDL and Mesa do about vsync here, the display's pacer never lets
// frames run unpaced: once measured, either the presents wait for the
// refresh, or it paces them itself. (On Xvfb the driver takes no swap
// interval, so SDL's stand-in sleeps are turned off and we pace.)
TEST_F(Presenters, GpuPresentsComeAtMostOncePerRefresh)
{
    StartServer(800, 600);
    Start(OpenGl);
    const auto picture = Picture();
    platform::sdl::SdlClock clock;
    display::FramePacer pacer(clock);
    const auto frame = [&] {
        display_->PollRefresh();
        pacer.Wait(display_->Refresh());
        ASSERT_TRUE(display_->ShowPicture(picture.data(), Width, Width, Height, 0, 0));
        pacer.Shown();
    };
    for (int i = 0; i < 2 * display::VsyncDetector::JudgedPresents; ++i)
        frame();
    const auto start = std::chrono::steady_clock::now();
    constexpr int Frames = 16;
    for (int i = 0; i < Frames; ++i)
        frame();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const int rate = display_->RefreshRate() > 0 ? display_->RefreshRate() : 60;
    const bool blocks = pacer.Vsync().Current() == display::VsyncDetector::State::Blocks;
    std::printf("GPU presents on Xvfb: %s, %.1f ms per frame at %d Hz\n",
                blocks ? "wait for the refresh" : "paced by us", ms / Frames, rate);
    EXPECT_GE(ms, (Frames - 1) * 750.0 / rate);
}

} // namespace
