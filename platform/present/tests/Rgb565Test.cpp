// The GPU presenter's widening of the RGB565 picture into 32-bit texels, as
// it uploads: every pixel, both texel orders, and back. The CPU presenter's
// widening is checked against SDL's own conversion in
// platform/sdl/tests/WideningTest.cpp.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/present/Rgb565.h"
#include "render/ColorConversion.h"

namespace {

TEST(Rgb565Widening, WideningRepeatsTheTopBitsAndNarrowsBackToTheSamePixel)
{
    std::vector<std::uint16_t> all(65536);
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<std::uint16_t>(i);
    std::vector<std::uint32_t> xrgb(65536 + 256, 0), xbgr(65536, 0);
    // 256 x 256, into rows one texel wider than needed.
    platform::present::WidenRgb565RepeatingBits(all.data(), 256, 256, 256, xrgb.data(), 257,
                                                platform::present::TexelOrder::Xrgb);
    platform::present::WidenRgb565RepeatingBits(all.data(), 256, 256, 256, xbgr.data(), 256,
                                                platform::present::TexelOrder::Xbgr);
    EXPECT_EQ(xrgb[0], 0xFF000000u);
    EXPECT_EQ(xrgb[257 * 255 + 255], 0xFFFFFFFFu);
    EXPECT_EQ(xrgb[256], 0u) << "the row's spare texel is left alone";
    EXPECT_EQ(xbgr[0xF800], 0xFF0000FFu) << "red lands low in XBGR";
    for (std::uint32_t p = 0; p < 65536; ++p) {
        const std::uint32_t t = xrgb[(p / 256) * 257 + p % 256];
        const std::uint32_t r = (t >> 16) & 0xFF, g = (t >> 8) & 0xFF, b = t & 0xFF;
        ASSERT_EQ(render::Rgb565(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                 static_cast<std::uint8_t>(b)),
                  p);
        ASSERT_EQ(r & 7, r >> 5) << "top bits repeated";
        const std::uint32_t u = xbgr[p];
        ASSERT_EQ(u, 0xFF000000u | ((t & 0xFF) << 16) | (t & 0xFF00) | ((t >> 16) & 0xFF));
    }
}

} // namespace
