// The present's scaling of the logical screen: blocks at whole scales, sharp
// edges otherwise.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/present/Rgb565.h"
#include "platform/present/SharpScaler.h"

namespace {

using platform::present::PixelRect;
using platform::present::SharpScaler;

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
                ASSERT_EQ(out[static_cast<std::size_t>(y) * 7 * k + x],
                          source[static_cast<std::size_t>(y / k) * 7 + x / k])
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

// One output pixel worked out on its own from the taps: across first, each
// channel rounded down, then down the same way.
std::uint16_t MixedByHand(std::uint16_t a, std::uint16_t b, std::uint32_t w)
{
    const auto channel = [&](int shift, int bits) {
        const std::uint32_t mask = (1u << bits) - 1;
        const std::uint32_t x = (a >> shift) & mask, y = (b >> shift) & mask;
        return ((x * (32 - w) + y * w) / 32) << shift;
    };
    return static_cast<std::uint16_t>(channel(11, 5) | channel(5, 6) | channel(0, 5));
}

TEST(SharpScaler, EveryPixelIsItsTapsMixedAcrossThenDown)
{
    // Odd sizes too: a last source row without a neighbour below, rows not a
    // whole number of vector lanes; and the program's own 800x600 onto 1024x768.
    const int sizes[][4] = {{800, 600, 1024, 768}, {13, 7, 29, 17}, {9, 11, 16, 30}, {31, 3, 40, 2}};
    for (const auto& s : sizes) {
        const int w = s[0], h = s[1], ow = s[2], oh = s[3];
        const auto source = Pattern(w, h);
        const auto out = Scaled(source, w, h, ow, oh);
        const auto columns = SharpScaler::Taps(w, ow);
        const auto rows = SharpScaler::Taps(h, oh);
        const auto across = [&](int row, int x) {
            const SharpScaler::Tap c = columns[static_cast<std::size_t>(x)];
            const std::size_t at = static_cast<std::size_t>(row) * w + c.First;
            return c.Weight == 0 ? source[at] : MixedByHand(source[at], source[at + 1], c.Weight);
        };
        for (int y = 0; y < oh; ++y)
            for (int x = 0; x < ow; ++x) {
                const SharpScaler::Tap r = rows[static_cast<std::size_t>(y)];
                const std::uint16_t expected =
                    r.Weight == 0 ? across(r.First, x)
                                  : MixedByHand(across(r.First, x), across(r.First + 1, x), r.Weight);
                ASSERT_EQ(out[static_cast<std::size_t>(y) * ow + x], expected)
                    << w << "x" << h << " onto " << ow << "x" << oh << " at " << x << "," << y;
            }
    }
}

TEST(SharpScaler, CoverIsWhereAChangeReaches)
{
    // 1:1 and whole scales: the rectangle itself, or its blocks.
    EXPECT_EQ(SharpScaler(800, 600, 800, 600).Cover({10, 20, 30, 40}), (PixelRect{10, 20, 30, 40}));
    EXPECT_EQ(SharpScaler(800, 600, 1600, 1200).Cover({10, 20, 30, 40}), (PixelRect{20, 40, 60, 80}));
    // Clipped to the picture; nothing when it lies outside.
    EXPECT_EQ(SharpScaler(800, 600, 800, 600).Cover({790, -5, 50, 10}), (PixelRect{790, 0, 10, 5}));
    EXPECT_TRUE(SharpScaler(800, 600, 1024, 768).Cover({800, 0, 5, 5}).Empty());
    EXPECT_TRUE(SharpScaler(800, 600, 1024, 768).Cover({5, 5, 0, 5}).Empty());
    // Black and white onto three pixels: the middle one mixes both.
    EXPECT_EQ(SharpScaler(2, 1, 3, 1).Cover({0, 0, 1, 1}), (PixelRect{0, 0, 2, 1}));
    EXPECT_EQ(SharpScaler(2, 1, 3, 1).Cover({1, 0, 1, 1}), (PixelRect{1, 0, 2, 1}));
}

template <class Pixel>
std::string FirstDifference(const std::vector<Pixel>& got, const std::vector<Pixel>& expected, int pitch)
{
    const auto at = std::mismatch(got.begin(), got.end(), expected.begin()).first - got.begin();
    if (at == static_cast<std::ptrdiff_t>(got.size()))
        return "";
    return "first difference at " + std::to_string(at % pitch) + "," + std::to_string(at / pitch);
}

// A changed rectangle, scaled through its cover onto the output of the picture
// before, gives the whole scale of the picture after: in RGB565 and XRGB8888,
// and nothing outside the cover is written.
TEST(SharpScaler, PartialEqualsWhole)
{
    struct Size {
        int W, H, OW, OH;
    };
    const Size sizes[] = {{800, 600, 800, 600},   {800, 600, 1600, 1200}, {800, 600, 1024, 768},
                          {800, 600, 1440, 1080}, {800, 600, 2880, 2160}, {13, 7, 29, 17},
                          {9, 11, 16, 30},        {31, 3, 40, 2}};
    for (const Size& z : sizes) {
        const PixelRect changes[] = {
            {0, 0, 1, 1},                         // corners
            {z.W - 1, 0, 1, 1},                   //
            {0, z.H - 1, 1, 1},                   //
            {z.W - 1, z.H - 1, 1, 1},             //
            {0, z.H / 2, z.W, 1},                 // a whole row, a whole column
            {z.W / 2, 0, 1, z.H},                 //
            {z.W / 3, z.H / 3, 1, 1},             // one pixel inside
            {z.W / 5, z.H / 4, z.W / 3, z.H / 2}, // a block at odd places
            {0, 0, z.W, z.H},                     // the whole picture
        };
        SharpScaler scaler(z.W, z.H, z.OW, z.OH);
        const auto before = Pattern(z.W, z.H);
        const auto beforeOut = Scaled(before, z.W, z.H, z.OW, z.OH);
        for (const PixelRect& c : changes) {
            const std::string where = std::to_string(z.W) + "x" + std::to_string(z.H) + " onto " +
                                      std::to_string(z.OW) + "x" + std::to_string(z.OH) + ", change at " +
                                      std::to_string(c.X) + "," + std::to_string(c.Y) + " " +
                                      std::to_string(c.Width) + "x" + std::to_string(c.Height);
            auto after = before;
            for (int y = c.Y; y < c.Bottom(); ++y)
                for (int x = c.X; x < c.Right(); ++x)
                    after[static_cast<std::size_t>(y) * z.W + x] ^= 0xA5A5;
            const auto afterOut = Scaled(after, z.W, z.H, z.OW, z.OH);
            const PixelRect cover = scaler.Cover(c);
            ASSERT_FALSE(cover.Empty()) << where;

            // A change reaches no output pixel outside its cover.
            const auto inside = [&](int x, int y) {
                return x >= cover.X && x < cover.Right() && y >= cover.Y && y < cover.Bottom();
            };
            for (int y = 0; y < z.OH; ++y)
                for (int x = 0; x < z.OW; ++x) {
                    const std::size_t at = static_cast<std::size_t>(y) * z.OW + x;
                    if (beforeOut[at] != afterOut[at] && !inside(x, y))
                        FAIL() << where << ": the change reaches " << x << "," << y << " outside its cover";
                }

            // Written at a pitch wider than the row, over a marked output:
            // the cover's pixels as the whole scale has them, no others.
            const int pitch = z.OW + 5;
            std::vector<std::uint16_t> out(static_cast<std::size_t>(pitch) * z.OH, 0xDEAD);
            std::vector<std::uint32_t> out32(out.size(), 0xDEADBEEF);
            auto expected = out;
            auto expected32 = out32;
            for (int y = cover.Y; y < cover.Bottom(); ++y) {
                const std::size_t from = static_cast<std::size_t>(y) * z.OW + cover.X;
                const std::size_t to = static_cast<std::size_t>(y) * pitch + cover.X;
                std::copy_n(afterOut.begin() + from, cover.Width, expected.begin() + to);
                platform::present::WidenRgb565AsSdl(&afterOut[from], &expected32[to], cover.Width);
            }
            scaler.ScaleRect(after.data(), z.W, cover, out.data(), pitch);
            scaler.ScaleRect(after.data(), z.W, cover, out32.data(), pitch);
            EXPECT_EQ(FirstDifference(out, expected, pitch), "") << where << " (RGB565)";
            EXPECT_EQ(FirstDifference(out32, expected32, pitch), "") << where << " (XRGB8888)";
        }
    }
}

} // namespace
