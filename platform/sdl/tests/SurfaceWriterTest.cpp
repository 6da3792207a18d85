// The CPU presenter's writer on the dummy driver: after every picture the
// surface holds what a whole repaint of that picture gives (black bars, the
// picture scaled and converted by SDL), while only the changed parts are
// written and, through the window surface's sink, sent.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/present/ChangeFinder.h"
#include "platform/present/SharpScaler.h"
#include "platform/sdl/SurfaceWriter.h"
#include "platform/sdl/WindowSurfaceSink.h"
#include "platform/sdl/tests/WrittenPictures.h"

namespace {

using platform::present::ChangeFinder;
using platform::present::Extent;
using platform::present::PixelRect;
using platform::sdl::ShowResult;
using platform::sdl::SurfaceWriter;
using platform::sdl::WindowSurfaceSink;
using sdltest::Area;
using sdltest::Frame;
using sdltest::Height;
using sdltest::SamePixels;
using sdltest::Surface;
using sdltest::WholeRepaint;
using sdltest::Width;

// Wraps a test frame as a SurfaceWriter picture of Width × Height pixels with a row stride of
// Width. The fixture runs SDL video on the dummy driver and can make a borderless window whose
// surface it returns. Each test pairs a SurfaceWriter with a ChangeFinder, passes the finder's
// rectangles together with an Extent for each frame, and compares the target surface with
// WholeRepaint of that frame. It also checks how many pixels Written() covers. The first write on
// a fresh writer is Whole, later ones Changes. A ChangeFinder is fed every frame, whole or not, so
// its next rectangles hold only what changed since.
SurfaceWriter::Picture Of(const std::vector<std::uint16_t>& frame)
{
    return {frame.data(), Width, Width, Height};
}

class SurfaceWriterTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The driver is chosen when video starts, so it is set first.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    void TearDown() override
    {
        if (window_)
            SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SDL_Surface* WindowSurface(int w, int h)
    {
        // Only one window is kept. A surface from an earlier call belongs to the window destroyed
        // here and must not be used again.
        if (window_)
            SDL_DestroyWindow(window_);
        window_ = SDL_CreateWindow("test", 0, 0, w, h, SDL_WINDOW_BORDERLESS);
        EXPECT_NE(window_, nullptr) << SDL_GetError();
        // Without a window there is no surface to ask for, so nullptr is returned and the EXPECT
        // reports it.
        SDL_Surface* surface = window_ ? SDL_GetWindowSurface(window_) : nullptr;
        EXPECT_NE(surface, nullptr) << SDL_GetError();
        return surface;
    }
    SDL_Window* window_ = nullptr;
};

TEST_F(SurfaceWriterTest, EveryPictureEqualsAWholeRepaint)
{
    struct Layout {
        int W, H;
        PixelRect Dest;
    };
    // Each destination rectangle is where the picture lands. On 1280×720 a 4:3 picture is 960
    // wide, and (1280 − 960) / 2 = 160 leaves equal bars.
    const Layout layouts[] = {
        {800, 600, {0, 0, 800, 600}},     // 1:1
        {1600, 1200, {0, 0, 1600, 1200}}, // 2x
        {1024, 768, {0, 0, 1024, 768}},   // fractional
        {1280, 720, {160, 0, 960, 720}},  // wide, with bars
    };
    for (const Layout& l : layouts) {
        const std::string where = std::to_string(l.W) + "x" + std::to_string(l.H);
        SDL_Surface* surface = WindowSurface(l.W, l.H);
        ASSERT_NE(surface, nullptr);
        WindowSurfaceSink sink;
        ASSERT_EQ(sink.Make(window_), WindowSurfaceSink::Made::Yes);
        SurfaceWriter writer;
        ChangeFinder finder(Width, Height);
        for (int n = 0; n < 12; ++n) {
            const auto frame = Frame(n);
            // The sink must hand out the window's own surface every time, or the writer would draw
            // somewhere the window does not show.
            ASSERT_EQ(sink.Take().Surface, surface) << where;
            const Extent extent = n == 0 ? Extent::Whole : Extent::Changes;
            ASSERT_TRUE(writer.Write(surface, l.Dest, Of(frame), finder.Find(frame.data(), Width), extent))
                << where;
            // Only the rectangles just written are sent.
            ASSERT_EQ(sink.HandOver(writer.Written(), {}), ShowResult::Shown) << where;
            const Surface expected = WholeRepaint(frame, surface->format->format, l.W, l.H, l.Dest);
            ASSERT_TRUE(SamePixels(surface, expected.s)) << where << ", picture " << n;
            // The first picture covers every pixel, for example 800 × 600 = 480000. Later frames
            // change little, so they must stay under a tenth of that.
            if (n == 0)
                EXPECT_EQ(Area(writer.Written()), static_cast<long long>(l.W) * l.H) << where;
            else
                EXPECT_LT(Area(writer.Written()), static_cast<long long>(l.W) * l.H / 10)
                    << where << ", picture " << n;
        }
    }
}

// Whether a write is whole is the caller's to say: a whole one clears the
// bars and writes every pixel, on any surface and layout; one of the changes
// alone leaves the bars as they are.
TEST_F(SurfaceWriterTest, AWholeWriteRepaintsBarsAndPictureOnAnySurface)
{
    SDL_Surface* surface = WindowSurface(1280, 720);
    ASSERT_NE(surface, nullptr);
    const PixelRect dest{160, 0, 960, 720};
    const long long whole = 1280LL * 720;
    SurfaceWriter writer;
    ChangeFinder finder(Width, Height);
    const auto show = [&](int n, SDL_Surface* s, const PixelRect& d, Extent extent) {
        const auto frame = Frame(n);
        EXPECT_TRUE(writer.Write(s, d, Of(frame), finder.Find(frame.data(), Width), extent));
    };
    // Pixel 5 of the top row lies in the left bar, since x < 160. The reference lets the test both
    // read it and overwrite it.
    auto& bar = static_cast<std::uint32_t*>(surface->pixels)[5];
    show(0, surface, dest, Extent::Whole);
    EXPECT_EQ(Area(writer.Written()), whole);
    // Only the low 24 bits are compared, because the top byte of a 32-bit pixel may be unused.
    EXPECT_EQ(bar & 0xFFFFFF, 0u);

    bar = 0x123456; // the bars are drawn once per layout: a partial picture leaves them
    show(1, surface, dest, Extent::Changes);
    EXPECT_LT(Area(writer.Written()), whole);
    EXPECT_EQ(bar, 0x123456u);

    show(2, surface, dest, Extent::Whole); // an expose, the end of a loss, the focus back
    EXPECT_EQ(Area(writer.Written()), whole);
    EXPECT_EQ(bar & 0xFFFFFF, 0u);

    // The same surface and size but the picture now at the left. A whole write must move it and
    // repaint the old bar area.
    const PixelRect moved{0, 0, 960, 720}; // another layout
    show(3, surface, moved, Extent::Whole);
    EXPECT_EQ(Area(writer.Written()), whole);
    const Surface placed = WholeRepaint(Frame(3), surface->format->format, 1280, 720, moved);
    EXPECT_TRUE(SamePixels(surface, placed.s));

    // Another surface.
    Surface other(SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, surface->format->format));
    show(4, other.s, moved, Extent::Whole);
    EXPECT_EQ(Area(writer.Written()), whole);
    const Surface expected = WholeRepaint(Frame(4), surface->format->format, 1280, 720, moved);
    EXPECT_TRUE(SamePixels(other.s, expected.s));

    // After a whole write to the new surface, writing only the changes on it must still match a
    // full repaint.
    show(5, other.s, moved, Extent::Changes);
    EXPECT_LT(Area(writer.Written()), whole);
    const Surface next = WholeRepaint(Frame(5), surface->format->format, 1280, 720, moved);
    EXPECT_TRUE(SamePixels(other.s, next.s));
}

TEST_F(SurfaceWriterTest, OtherFormatsAreWrittenAsSdlConvertsThem)
{
    // With a width of 1050, the right edge is 10 + 1024 = 1034, and the bottom is 20 + 768 = 788
    // within a height of 800, so the rectangle fits inside the surface.
    const PixelRect dest{10, 20, 1024, 768};
    for (const Uint32 format : {SDL_PIXELFORMAT_RGB565, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888,
                                SDL_PIXELFORMAT_XBGR8888, SDL_PIXELFORMAT_RGB24, SDL_PIXELFORMAT_BGR565}) {
        // Formats of 16, 24 and 32 bits, with the colour order varied, so each conversion SDL does
        // is compared with the writer's result.
        Surface surface(SDL_CreateRGBSurfaceWithFormat(0, 1050, 800, SDL_BITSPERPIXEL(format), format));
        ASSERT_NE(surface.s, nullptr) << SDL_GetError();
        SurfaceWriter writer;
        ChangeFinder finder(Width, Height);
        for (int n = 0; n < 3; ++n) {
            const auto frame = Frame(n);
            ASSERT_TRUE(writer.Write(surface.s, dest, Of(frame), finder.Find(frame.data(), Width),
                                     n == 0 ? Extent::Whole : Extent::Changes));
            const Surface expected = WholeRepaint(frame, format, 1050, 800, dest);
            EXPECT_TRUE(SamePixels(surface.s, expected.s))
                << SDL_GetPixelFormatName(format) << ", picture " << n;
        }
    }
}

TEST_F(SurfaceWriterTest, BadLayoutsWriteNothingAndAWholeWriteAfterThemRepaintsAll)
{
    Surface surface(SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 32, SDL_PIXELFORMAT_XRGB8888));
    ASSERT_NE(surface.s, nullptr);
    SurfaceWriter writer;
    const auto frame = Frame(0);
    const std::vector<PixelRect> none;
    // A valid whole write first, so the refusals below have something in Written() they must
    // clear.
    ASSERT_TRUE(writer.Write(surface.s, {0, 0, 800, 600}, Of(frame), none, Extent::Whole));
    // Each broken precondition is refused and says so on standard error.
    const struct {
        const char* Name;
        std::function<bool()> Write;
        const char* Says;
    } broken[] = {
        {"past the surface's edge",
         [&] {
             // A left edge of 1 with width 800 ends at 801, one pixel past the edge of the
             // 800-wide surface.
             return writer.Write(surface.s, {1, 0, 800, 600}, Of(frame), none, Extent::Whole);
         },
         "dest.Right() <= surface->w"},
        {"no surface",
         [&] {
             return writer.Write(nullptr, {0, 0, 800, 600}, Of(frame), none, Extent::Whole);
         },
         "surface &&"},
        {"no picture",
         [&] {
             return writer.Write(surface.s, {0, 0, 800, 600}, {nullptr, Width, Width, Height}, none,
                                 Extent::Whole);
         },
         "picture.Pixels &&"},
    };
    for (const auto& b : broken) {
        // Standard error is captured so the message naming the broken precondition can be checked.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(b.Write()) << b.Name;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("Project1: broken precondition: "), std::string::npos) << b.Name << ": " << said;
        EXPECT_NE(said.find(b.Says), std::string::npos) << b.Name << ": " << said;
        // A refused write leaves nothing in Written(), so a caller hands nothing over.
        EXPECT_TRUE(writer.Written().empty()) << b.Name;
    }
    // An empty destination is no fault: refused without a word.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(writer.Write(surface.s, {0, 0, 0, 0}, Of(frame), none, Extent::Whole));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(writer.Written().empty()); // nothing to hand over
    // After all the refusals, a whole write still covers all 800 × 600 = 480000 pixels.
    ASSERT_TRUE(writer.Write(surface.s, {0, 0, 800, 600}, Of(frame), none, Extent::Whole));
    EXPECT_EQ(Area(writer.Written()), 800LL * 600);
}

} // namespace
