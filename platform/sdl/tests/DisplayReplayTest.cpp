// The SDL display with its CPU presenter on the dummy driver, over the
// program's own frames from the recorded drive: after every picture, of which
// only the changed parts are scaled, written and sent, the window's surface
// holds exactly what a whole repaint of that picture gives, at 1:1, at 2x, at
// a fractional scale and between bars.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/FormRig.h"
#include "platform/present/SharpScaler.h"
#include "platform/sdl/SdlDisplay.h"

namespace {

using Picture = platform::fake::FakeDisplay::Picture;

std::vector<Picture> RecordedFrames()
{
    apptest::FormRig rig;
    rig.Start();
    rig.Drive(apptest::RecordedDrive());
    EXPECT_TRUE(rig.fake.MessageBox.Boxes.empty());
    return rig.fake.Display.Shown;
}

// What a whole repaint of the picture leaves in a surface of that format:
// black, and the picture scaled into dest and converted by SDL.
std::vector<std::uint8_t> WholeRepaint(const Picture& p, const SDL_Surface* like, const SDL_Rect& dest)
{
    const int bytes = like->format->BytesPerPixel;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(like->pitch) * like->h, 0);
    SDL_Surface* black = SDL_CreateRGBSurfaceWithFormatFrom(
        out.data(), like->w, like->h, like->format->BitsPerPixel, like->pitch, like->format->format);
    SDL_FillRect(black, nullptr, SDL_MapRGB(black->format, 0, 0, 0));
    SDL_FreeSurface(black);
    platform::present::SharpScaler scaler(p.Width, p.Height, dest.w, dest.h);
    std::vector<std::uint16_t> scaled(static_cast<std::size_t>(dest.w) * dest.h);
    scaler.Scale(p.Pixels.data(), p.Width, scaled.data(), dest.w);
    SDL_ConvertPixels(dest.w, dest.h, SDL_PIXELFORMAT_RGB565, scaled.data(), dest.w * 2, like->format->format,
                      out.data() + static_cast<std::size_t>(dest.y) * like->pitch +
                          static_cast<std::size_t>(dest.x) * bytes,
                      like->pitch);
    return out;
}

TEST(DisplayReplay, EveryPartialUpdateLeavesTheWindowAsAWholeRepaintWould)
{
    const std::vector<Picture> frames = RecordedFrames();
    ASSERT_EQ(frames.size(), 440u);

    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    struct Output {
        int Width, Height;
    };
    for (const Output o : {Output{800, 600}, Output{1600, 1200}, Output{1024, 768}, Output{1280, 720}}) {
        const std::string size = std::to_string(o.Width) + "x" + std::to_string(o.Height);
        SDL_Window* window = SDL_CreateWindow("test", 0, 0, 800, 600, SDL_WINDOW_BORDERLESS);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        platform::sdl::SdlDisplay display([window] { return window; });
        ASSERT_EQ(display.Open(), platform::OpenResult::Ok);
        ASSERT_TRUE(display.SetMode({800, 600, 16}));
        // The dummy desktop has one size: the window takes the output's instead.
        SDL_SetWindowFullscreen(window, 0);
        SDL_SetWindowSize(window, o.Width, o.Height);
        ASSERT_TRUE(display.MakeScreen()) << size;

        long long updatedAfterFirst = 0, space = 0;
        int whole = 0;
        display.BeforePresent = [&](const platform::sdl::Frame& f) {
            whole += f.Whole();
            space = static_cast<long long>(f.SpaceWidth) * f.SpaceHeight;
            if (whole > 0 && !f.Whole())
                for (const SDL_Rect& r : *f.Updated)
                    updatedAfterFirst += static_cast<long long>(r.w) * r.h;
        };
        for (std::size_t n = 0; n < frames.size(); ++n) {
            const Picture& p = frames[n];
            ASSERT_TRUE(display.ShowPicture(p.Pixels.data(), p.Width, p.Width, p.Height, 0, 0)) << size;
            SDL_Surface* surface = SDL_GetWindowSurface(window);
            ASSERT_NE(surface, nullptr);
            ASSERT_EQ(surface->w, o.Width);
            const std::vector<std::uint8_t> want = WholeRepaint(p, surface, display.PictureRect());
            const auto row = static_cast<std::size_t>(surface->w) * surface->format->BytesPerPixel;
            for (int y = 0; y < surface->h; ++y)
                ASSERT_EQ(std::memcmp(static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch,
                                      want.data() + static_cast<std::size_t>(y) * surface->pitch, row),
                          0)
                    << size << ", frame " << n + 1 << ", row " << y;
        }
        EXPECT_EQ(whole, 1) << size << ": only the first picture is whole";
        const double share =
            static_cast<double>(updatedAfterFirst) / (static_cast<double>(space) * (frames.size() - 1));
        EXPECT_LT(share, 0.1) << size << ": a small share of the window per frame";
        display.Close();
        SDL_DestroyWindow(window);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace
