#pragma once
// Pictures for the tests of the CPU presenter's writing (SurfaceWriterTest,
// CpuPresenterTest): frames of a drive, and what a whole repaint of one leaves
// on a surface.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/present/PixelRect.h"
#include "platform/present/SharpScaler.h"

namespace sdltest {

using platform::present::PixelRect;
using platform::present::SharpScaler;

constexpr int Width = 800;
constexpr int Height = 600;

// Frame n of a drive: a textured field, a tank-sized block that moves and
// turns, and a text-sized block that changes every third frame.
inline std::vector<std::uint16_t> Frame(int n)
{
    std::vector<std::uint16_t> p(static_cast<std::size_t>(Width) * Height);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            p[static_cast<std::size_t>(y) * Width + x] =
                static_cast<std::uint16_t>((x * 2654435761u + y * 40503u) >> 7);
    const auto block = [&](int left, int top, int w, int h, int seed) {
        for (int y = std::max(top, 0); y < std::min(top + h, Height); ++y)
            for (int x = std::max(left, 0); x < std::min(left + w, Width); ++x)
                p[static_cast<std::size_t>(y) * Width + x] =
                    static_cast<std::uint16_t>((x - left) * 31 + (y - top) * 7 * seed);
    };
    block(380 + 3 * n, 280 - 2 * n, 46, 52, 1 + n % 5);
    block(50, 570, 60, 13, 1 + n / 3);
    return p;
}

struct Surface {
    SDL_Surface* s;
    explicit Surface(SDL_Surface* surface) : s(surface) {}
    ~Surface() { SDL_FreeSurface(s); }
    Surface(Surface&& o) noexcept : s(std::exchange(o.s, nullptr)) {}
    Surface& operator=(Surface&&) = delete;
};

// The picture as a whole repaint leaves a surface of this format and size.
inline Surface WholeRepaint(const std::vector<std::uint16_t>& frame, Uint32 format, int w, int h,
                            const PixelRect& dest)
{
    Surface ref(SDL_CreateRGBSurfaceWithFormat(0, w, h, SDL_BITSPERPIXEL(format), format));
    EXPECT_NE(ref.s, nullptr) << SDL_GetError();
    if (!ref.s)
        return ref;
    SDL_FillRect(ref.s, nullptr, SDL_MapRGB(ref.s->format, 0, 0, 0));
    SharpScaler scaler(Width, Height, dest.Width, dest.Height);
    std::vector<std::uint16_t> scaled(static_cast<std::size_t>(dest.Width) * dest.Height);
    scaler.Scale(frame.data(), Width, scaled.data(), dest.Width);
    auto* at = static_cast<std::uint8_t*>(ref.s->pixels) + dest.Y * ref.s->pitch +
               dest.X * ref.s->format->BytesPerPixel;
    EXPECT_EQ(SDL_ConvertPixels(dest.Width, dest.Height, SDL_PIXELFORMAT_RGB565, scaled.data(),
                                dest.Width * 2, format, at, ref.s->pitch),
              0);
    return ref;
}

inline ::testing::AssertionResult SamePixels(SDL_Surface* got, SDL_Surface* expected)
{
    const auto row = static_cast<std::size_t>(got->w) * got->format->BytesPerPixel;
    for (int y = 0; y < got->h; ++y) {
        const auto* a = static_cast<const std::uint8_t*>(got->pixels) + y * got->pitch;
        const auto* b = static_cast<const std::uint8_t*>(expected->pixels) + y * expected->pitch;
        if (std::memcmp(a, b, row) != 0) {
            std::size_t i = 0;
            while (a[i] == b[i])
                ++i;
            return ::testing::AssertionFailure()
                   << "differs at " << i / got->format->BytesPerPixel << "," << y;
        }
    }
    return ::testing::AssertionSuccess();
}

inline long long Area(const std::vector<SDL_Rect>& rects)
{
    long long a = 0;
    for (const SDL_Rect& r : rects)
        a += static_cast<long long>(r.w) * r.h;
    return a;
}

} // namespace sdltest
