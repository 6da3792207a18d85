// The present's scaling of the logical screen: blocks at whole scales, sharp
// edges otherwise.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/sdl/SharpScale.h"

namespace {

using platform::sdl::SharpScaler;

std::vector<std::uint16_t> Scaled(const std::vector<std::uint16_t>& source, int w, int h, int ow, int oh)
{
    SharpScaler scaler(w, h, ow, oh);
    std::vector<std::uint16_t> out(static_cast<std::size_t>(ow + 3) * oh, 0xDEAD);
    scaler.Scale(source.data(), w, out.data(), ow + 3); // a pitch wider than the row
    std::vector<std::uint16_t> packed;
    for (int y = 0; y < oh; ++y)
        packed.insert(packed.end(), out.begin() + y * (ow + 3), out.begin() + y * (ow + 3) + ow);
    return packed;
}

std::vector<std::uint16_t> Pattern(int w, int h)
{
    std::vector<std::uint16_t> p(static_cast<std::size_t>(w) * h);
    for (std::size_t i = 0; i < p.size(); ++i)
        p[i] = static_cast<std::uint16_t>(i * 2654435761u >> 9);
    return p;
}

TEST(SharpScaler, WholeScalesMakeBlocks)
{
    for (const int k : {1, 2, 3}) {
        const auto source = Pattern(7, 5);
        const auto out = Scaled(source, 7, 5, 7 * k, 5 * k);
        EXPECT_TRUE(SharpScaler(7, 5, 7 * k, 5 * k).Nearest());
        for (int y = 0; y < 5 * k; ++y)
            for (int x = 0; x < 7 * k; ++x)
                ASSERT_EQ(out[static_cast<std::size_t>(y) * 7 * k + x], source[static_cast<std::size_t>(y / k) * 7 + x / k])
                    << k << ": " << x << "," << y;
    }
}

TEST(SharpScaler, OnlyEdgesBetweenSourcePixelsAreMixed)
{
    // Black and white side by side, onto three pixels: doubled to four, then
    // sampled at 1/6, 1/2 and 5/6 of the way.
    const auto out = Scaled({0x0000, 0xFFFF}, 2, 1, 3, 1);
    EXPECT_EQ(out, (std::vector<std::uint16_t>{0x0000, 0x7BEF, 0xFFFF}));

    // 800 onto 1440 (1.8): every source pixel shows at least once unmixed.
    const auto taps = SharpScaler::Taps(800, 1440);
    std::vector<int> pure(800, 0);
    int mixed = 0;
    for (std::size_t j = 0; j < taps.size(); ++j) {
        ASSERT_GE(taps[j].First, 0);
        ASSERT_LT(taps[j].First + (taps[j].Weight ? 1 : 0), 800);
        if (j > 0) {
            ASSERT_GE(taps[j].First, taps[j - 1].First);
        }
        if (taps[j].Weight == 0)
            ++pure[taps[j].First];
        else
            ++mixed;
    }
    EXPECT_TRUE(std::all_of(pure.begin(), pure.end(), [](int n) { return n >= 1; }));
    EXPECT_LE(mixed, 800); // at most one mixed pixel per source edge
}

TEST(SharpScaler, SmallerThanTheSourceMixesLinearly)
{
    // Four pixels onto two: each output is the even mix of a pair.
    const auto out = Scaled({0x0000, 0xFFFF, 0xF800, 0xF800}, 4, 1, 2, 1);
    EXPECT_EQ(out, (std::vector<std::uint16_t>{0x7BEF, 0xF800}));
    EXPECT_FALSE(SharpScaler(4, 1, 2, 1).Nearest());
}

TEST(SharpScaler, ChannelsMixWithoutSpilling)
{
    // Full red against full green and blue: halves stay in their channels.
    const auto out = Scaled({0xF800, 0x07FF}, 2, 1, 3, 1);
    EXPECT_EQ(out[1], 0x7BEF);
    const auto blue = Scaled({0x001F, 0x0000}, 2, 1, 3, 1);
    EXPECT_EQ(blue[1], 0x000F);
}

} // namespace
