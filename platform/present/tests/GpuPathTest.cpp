// The GPU presenter's plain parts: the size of its intermediate target and
// the widening of the picture into 32-bit texels.

#include <gtest/gtest.h>

#include <vector>

#include "platform/present/GpuTarget.h"
#include "platform/present/Rgb565.h"
#include "render/ColorConversion.h"

namespace {

using platform::present::GpuTargetPixelBudget;
using platform::present::IntermediateScale;

// The scale is the smallest whole multiple of the 800x600 picture that reaches the destination,
// stepped down while a side or the pixel count exceeds its limit; 1 means no intermediate target.
TEST(GpuPath, TheIntermediateTargetIsTheNextWholeMultipleWithinTheLimits)
{
    struct Case {
        int DestWidth, DestHeight, MaxSide;
        long long Budget;
        int Scale;
    };
    const Case cases[] = {
        {1024, 768, 16384, GpuTargetPixelBudget, 2},  // 1.28: up to 1600x1200
        {1440, 1080, 16384, GpuTargetPixelBudget, 2}, // 1.8
        {960, 720, 16384, GpuTargetPixelBudget, 2},   // 1.2
        {2880, 2160, 16384, GpuTargetPixelBudget, 4}, // 3.6: 3200x2400
        {2880, 2160, 3000, GpuTargetPixelBudget, 3},  // 3200 is too wide: 2400x1800
        {2880, 2160, 16384, 2400LL * 1800, 3},        // ...or too many pixels
        {2880, 2160, 1000, GpuTargetPixelBudget, 1},  // not even 1600: no target
        {640, 480, 16384, GpuTargetPixelBudget, 1},   // smaller than the picture
        {800, 600, 16384, GpuTargetPixelBudget, 1},
    };
    // Each case passes the same limit for both sides. For example, 1024x768 is 1.28 times the
    // picture, so the scale rounds up to 2.
    for (const Case& c : cases)
        EXPECT_EQ(IntermediateScale(800, 600, c.DestWidth, c.DestHeight, c.MaxSide, c.MaxSide, c.Budget),
                  c.Scale)
            << c.DestWidth << "x" << c.DestHeight << " max " << c.MaxSide << " budget " << c.Budget;
}

TEST(GpuPath, WideningRepeatsTheTopBitsAndNarrowsBackToTheSamePixel)
{
    std::vector<std::uint16_t> all(65536);
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<std::uint16_t>(i);
    // 256 rows at pitch 257 need 256 * 257 = 65792 texels, which is 65536 + 256.
    std::vector<std::uint32_t> xrgb(65536 + 256, 0), xbgr(65536, 0);
    // 256 x 256, into rows one texel wider than needed.
    platform::present::WidenRgb565RepeatingBits(all.data(), 256, 256, 256, xrgb.data(), 257,
                                                platform::present::TexelOrder::Xrgb);
    platform::present::WidenRgb565RepeatingBits(all.data(), 256, 256, 256, xbgr.data(), 256,
                                                platform::present::TexelOrder::Xbgr);
    EXPECT_EQ(xrgb[0], 0xFF000000u);
    // Pixel 0xFFFF sits in row 255, column 255, at index 257 * 255 + 255.
    EXPECT_EQ(xrgb[257 * 255 + 255], 0xFFFFFFFFu);
    EXPECT_EQ(xrgb[256], 0u) << "the row's spare texel is left alone";
    EXPECT_EQ(xbgr[0xF800], 0xFF0000FFu) << "red lands low in XBGR";
    for (std::uint32_t p = 0; p < 65536; ++p) {
        // Pixel p is read from row p / 256 and column p % 256 at pitch 257. For example, 0xF800
        // (63488) lands in row 248, column 0, at index 63736.
        const std::uint32_t t = xrgb[(p / 256) * 257 + p % 256];
        const std::uint32_t r = (t >> 16) & 0xFF, g = (t >> 8) & 0xFF, b = t & 0xFF;
        ASSERT_EQ(render::Rgb565(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                 static_cast<std::uint8_t>(b)),
                  p);
        // A 5-bit red such as 10110 widens to 10110101, so its low three bits equal its top three.
        ASSERT_EQ(r & 7, r >> 5) << "top bits repeated";
        const std::uint32_t u = xbgr[p];
        // The XBGR texel is the XRGB texel with its red and blue bytes swapped, and alpha stays
        // 0xFF.
        ASSERT_EQ(u, 0xFF000000u | ((t & 0xFF) << 16) | (t & 0xFF00) | ((t >> 16) & 0xFF));
    }
}

} // namespace
