// The CPU presenter's widening of RGB565 to XRGB8888 against SDL's own
// conversion, for every pixel value.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/present/Rgb565.h"

namespace {

using platform::present::WidenRgb565AsSdl;

TEST(Widening, AsSdlEqualsSdlsOwnConversion)
{
    std::vector<std::uint16_t> every(65536);
    for (std::size_t i = 0; i < every.size(); ++i)
        every[i] = static_cast<std::uint16_t>(i);
    std::vector<std::uint32_t> sdl(every.size());
    ASSERT_EQ(SDL_ConvertPixels(65536, 1, SDL_PIXELFORMAT_RGB565, every.data(), 65536 * 2,
                                SDL_PIXELFORMAT_XRGB8888, sdl.data(), 65536 * 4),
              0)
        << SDL_GetError();
    std::vector<std::uint32_t> ours(every.size());
    WidenRgb565AsSdl(every.data(), ours.data(), every.size()); // in runs of lanes
    for (std::size_t i = 0; i < every.size(); ++i) {
        std::uint32_t one = 0; // one at a time: the code after the last run
        WidenRgb565AsSdl(&every[i], &one, 1);
        ASSERT_EQ(ours[i], sdl[i]) << std::hex << i;
        ASSERT_EQ(one, sdl[i]) << std::hex << i;
    }
}

} // namespace
