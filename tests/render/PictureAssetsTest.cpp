// The seven built-in pictures as the program carries them: their stored
// layout, and every property the tank frames and the field are drawn to.

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "assets/Pictures.h"
#include "render/StoredPicture.h"

namespace {

using assets::Picture;

// The order is t1 to t6; the tread tests index it as frame k + 1 and wrap t6 back to t1 by
// position, so reordering it changes what they compare.
constexpr std::array<Picture, 6> TankFrames{Picture::t1, Picture::t2, Picture::t3,
                                            Picture::t4, Picture::t5, Picture::t6};
// All three bytes are 255, so white means the same whatever the channel order.
constexpr TColor White = 0xFFFFFF;

// Red goes in the low byte, green in the next and blue in the third; for example, Rgb(175, 167,
// 80) is 0xAF | 0xA7 << 8 | 0x50 << 16 = 0x0050A7AF.
constexpr TColor Rgb(int r, int g, int b) { return static_cast<TColor>(r | (g << 8) | (b << 16)); }

// Byte i of the colour, which under Rgb's layout is red for 0, green for 1 and blue for 2.
int Channel(TColor c, int i) { return static_cast<int>((c >> (8 * i)) & 0xFF); }

TDIB Read(Picture p) { return TDIB::ReadStored(assets::StoredPicture(p)); }

std::uint32_t U32At(std::span<const std::uint8_t> d, std::size_t at)
{
    // A little-endian read. The top byte is widened to 32 unsigned bits before the shift by 24, so
    // that shift is not done in int.
    return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<std::uint32_t>(d[at + 3]) << 24);
}

// Two columns of tread, x 4 to 9 and 31 to 36, over rows 11 to 40: 6 by 30 pixels each, 360 in
// all.
bool InTread(int x, int y) { return y >= 11 && y <= 40 && ((x >= 4 && x <= 9) || (x >= 31 && x <= 36)); }

TEST(PictureAssets, StoredLayoutIsClassNameHeaderAndPaddedRows)
{
    struct Case {
        Picture picture;
        std::size_t size;
        std::uint32_t width, height, dataSize;
    };
    std::vector<Case> cases;
    for (Picture p : TankFrames)
        cases.push_back({p, 5749, 41, 46, 5704});
    // The row is 800 * 3 = 2400 bytes, already a multiple of 4, so there is no padding: 600 * 2400
    // = 1440000, plus 45.
    cases.push_back({Picture::back, 1440045, 800, 600, 1440000});
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.picture));
        const auto d = assets::StoredPicture(c.picture);
        ASSERT_EQ(d.size(), c.size);
        // The first byte is the length of the class name that follows it.
        EXPECT_EQ(d[0], 4);
        EXPECT_EQ(std::string(d.begin() + 1, d.begin() + 5), "TDIB");
        const auto h = d.subspan(5);
        EXPECT_EQ(U32At(h, 0), 40u);
        EXPECT_EQ(U32At(h, 4), c.width);
        EXPECT_EQ(U32At(h, 8), c.height);
        // Planes is the low 16 bits and bit count the high 16, read together as one word.
        EXPECT_EQ(U32At(h, 12), 1u | (24u << 16)); // planes, bits per pixel
        EXPECT_EQ(U32At(h, 16), 0u);
        EXPECT_EQ(U32At(h, 20), c.dataSize);
        for (std::size_t at = 24; at < 40; at += 4)
            EXPECT_EQ(U32At(h, at), 0u) << "header offset " << at;
        // Row padding is zero: 123 bytes of pixels then one byte for the tank.
        const std::size_t stride = (c.width * 3 + 3) & ~3u;
        // For the field the stride equals width * 3, so the inner loop never runs.
        for (std::size_t row = 0; row < c.height; ++row)
            for (std::size_t at = c.width * 3; at < stride; ++at)
                ASSERT_EQ(h[40 + row * stride + at], 0) << "row " << row;
    }
}

TEST(PictureAssets, TankFramesAreATankOnWhiteInsideTheMargins)
{
    for (Picture p : TankFrames) {
        SCOPED_TRACE(static_cast<int>(p));
        const TDIB dib = Read(p);
        ASSERT_EQ(dib.Width(), 41);
        ASSERT_EQ(dib.Height(), 46);
        int white = 0;
        for (int y = 0; y < 46; ++y)
            for (int x = 0; x < 41; ++x) {
                const TColor c = dib.Pixel(x, y);
                if (c == White) {
                    ++white;
                    continue;
                }
                // Everything that is not white lies within x 3 to 37 and y 1 to 42.
                EXPECT_TRUE(x >= 3 && x <= 37 && y >= 1 && y <= 42) << x << "," << y;
                // No channel of a drawn pixel goes above 162, so none of them is near white.
                for (int i = 0; i < 3; ++i)
                    EXPECT_LE(Channel(c, i), 162) << x << "," << y;
                // Above the hull only the two barrels.
                if (y < 9) {
                    EXPECT_TRUE((x >= 15 && x <= 17) || (x >= 23 && x <= 25)) << x << "," << y;
                }
            }
        // That is 676 of 41 * 46 = 1886 pixels, which leaves 1210 drawn.
        EXPECT_EQ(white, 676);
        // The outermost pixels of the drawing: barrel tips, track sides, hull bottom.
        for (int x : {15, 17, 23, 25})
            EXPECT_NE(dib.Pixel(x, 1), White);
        for (int y = 10; y <= 41; ++y) {
            EXPECT_NE(dib.Pixel(3, y), White);
            EXPECT_NE(dib.Pixel(37, y), White);
        }
        for (int x = 10; x <= 30; ++x)
            EXPECT_NE(dib.Pixel(x, 42), White);
    }
}

TEST(PictureAssets, TreadsRepeatEverySixRowsAndMoveOneRowUpPerFrame)
{
    // The four tread shades, from lightest to darkest.
    const std::array<TColor, 4> tread{Rgb(74, 77, 75), Rgb(56, 58, 56), Rgb(37, 38, 37), Rgb(18, 19, 18)};
    // One six-row period: three rows of the lightest shade, then one row each of the other three.
    const std::array<int, 6> period{0, 0, 0, 1, 2, 3};
    std::vector<TDIB> frames;
    for (Picture p : TankFrames)
        frames.push_back(Read(p));

    // Where frame 1's period starts: the row above its first (56, 58, 56) row
    // is the third plain row.
    int start = -1;
    // Rows 14 to 19 cover one whole period in column 4. The darker shade sits at period position
    // 3, so the period starts three rows above it, at a row between 11 and 16.
    for (int y = 14; y < 20 && start < 0; ++y)
        if (frames[0].Pixel(4, y) == tread[1])
            start = y - 3;
    ASSERT_GE(start, 0);

    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k + 1);
        for (int y = 11; y <= 40; ++y)
            for (int x = 0; x < 41; ++x) {
                if (!InTread(x, y))
                    continue;
                const TColor c = frames[k].Pixel(x, y);
                // Even at the ends of the track (rows 11 to 13 and 38 to 40), every tread pixel is
                // one of the four shades.
                EXPECT_NE(std::find(tread.begin(), tread.end(), c), tread.end()) << x << "," << y;
                // Away from the track ends the pattern is exact: frame k + 1
                // shows the period k rows further up.
                if (y >= 14 && y <= 37) {
                    // y - start can be as low as -2, and C++ % keeps the sign, so adding 6 and
                    // taking the remainder again keeps the index at 0 to 5. For example, start 16,
                    // y 14, k 0 gives -2 % 6 = -2, then 4, which is period[4].
                    EXPECT_EQ(c, tread[period[((y - start + k) % 6 + 6) % 6]]) << x << "," << y;
                }
            }
    }
}

TEST(PictureAssets, FramesDifferOnlyInTheTreads248ApartAnd250FromT6ToT1)
{
    std::vector<TDIB> frames;
    for (Picture p : TankFrames)
        frames.push_back(Read(p));
    for (int k = 0; k < 6; ++k) {
        const TDIB& a = frames[k];
        // The modulo pairs t6 with t1, so the cycle is checked all the way round.
        const TDIB& b = frames[(k + 1) % 6];
        int differ = 0;
        for (int y = 0; y < 46; ++y)
            for (int x = 0; x < 41; ++x)
                if (a.Pixel(x, y) != b.Pixel(x, y)) {
                    ++differ;
                    EXPECT_TRUE(InTread(x, y)) << "t" << k + 1 << " at " << x << "," << y;
                }
        // Out of the 360 tread pixels, 248 change between neighbouring frames and 250 between t6
        // and t1.
        EXPECT_EQ(differ, k == 5 ? 250 : 248) << "t" << k + 1 << " to t" << (k + 1) % 6 + 1;
    }
}

TEST(PictureAssets, FieldHasFiveColoursInTheirCounts)
{
    const TDIB back = Read(Picture::back);
    ASSERT_EQ(back.Width(), 800);
    ASSERT_EQ(back.Height(), 600);
    std::map<TColor, int> counts;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            ++counts[back.Pixel(x, y)];
    // The counts add up to 480000, which is 800 * 600, so these five colours cover every pixel.
    const std::map<TColor, int> expected{{Rgb(175, 167, 80), 441398},
                                         {Rgb(112, 111, 48), 17131},
                                         {Rgb(159, 144, 64), 10247},
                                         {Rgb(143, 127, 63), 7418},
                                         {Rgb(95, 87, 48), 3806}};
    EXPECT_EQ(counts, expected);
    EXPECT_EQ(Rgb(175, 167, 80), 0x0050A7AFu); // the field's key colour is its base
}

TEST(PictureAssets, FieldHasNoRepeatingTile)
{
    // A field made of tiles up to half its size in either direction would
    // match itself shifted by the tile; no shift may map it onto itself.
    const TDIB back = Read(Picture::back);
    const int w = back.Width(), h = back.Height();
    // The pixels are copied into row-major order, index y * w + x, with the product taken in
    // size_t.
    std::vector<TColor> px(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[static_cast<std::size_t>(y) * w + x] = back.Pixel(x, y);
    int repeats = 0;
    // There are 301 vertical by 801 horizontal shifts, less the 401 skipped below, so 240700 are
    // tested.
    for (int dy = 0; dy <= h / 2; ++dy)
        for (int dx = -w / 2; dx <= w / 2; ++dx) {
            // The zero shift always matches, and a shift of (0, -d) makes the same comparisons as
            // (0, d), so both are skipped.
            if (dy == 0 && dx <= 0)
                continue;
            bool same = true;
            for (int y = 0; y + dy < h && same; ++y)
                for (int x = std::max(0, -dx); x < std::min(w, w - dx) && same; ++x)
                    same = px[static_cast<std::size_t>(y) * w + x] ==
                           px[static_cast<std::size_t>(y + dy) * w + x + dx];
            // The bool counts as 1 only for a shift that maps the whole overlap onto itself.
            repeats += same;
        }
    EXPECT_EQ(repeats, 0);
}

} // namespace
