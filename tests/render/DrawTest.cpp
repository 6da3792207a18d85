// The plain and the rotated image draws.

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assets/Pictures.h"
#include "render/ColorConversion.h"
#include "render/DirectDrawSurface.h"
#include "render/Draw.h"
#include "render/StoredPicture.h"

namespace {

// Colour key of every test image; MakeImage's content values stay far below it and below
// Background, so keyed, drawn and untouched pixels never collide.
constexpr std::uint16_t Key = 0xFFFF;
constexpr std::uint16_t Background = 0x1234;

// An image whose every pixel tells where it came from: 1 + column + 64 * row,
// with a keyed margin like the tank frames' white ground (column 0, the last
// column and the top row) and a few keyed holes inside.
TDirectDrawSurface MakeImage(int width, int height)
{
    TDirectDrawSurface image(width, height);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            // The margin and holes apply only to images more than 2 pixels wide, so the 1x1 image
            // is one plain pixel.
            const bool margin = width > 2 && (i == 0 || i == width - 1 || j == 0);
            const bool hole = width > 2 && (i * 7 + j * 3) % 11 == 0;
            image.Row(j)[i] = margin || hole ? Key : static_cast<std::uint16_t>(1 + i + 64 * j);
        }
    image.SetColorKey(Key);
    return image;
}

// The rotated draw as defined, straight over every pixel of the buffer.
void ReferenceRotated(TDirectDrawSurface& dest, const TDirectDrawSurface& src, int x, int y, int angle)
{
    // Works in 64-bit 16.16 fixed point, because far placements such as -100000 times 65536 would
    // overflow 32 bits.
    const std::int64_t w = src.Width();
    const std::int64_t h = src.Height();
    // The & 255 reduces any heading, negative or huge, to one of 256 steps per turn; -2147483648
    // gives 0.
    const int a = angle & 255;
    const std::int64_t cu = static_cast<std::int64_t>(65536.0 * std::cos(2.0 * std::numbers::pi * a / 256.0));
    const std::int64_t su = static_cast<std::int64_t>(65536.0 * std::sin(2.0 * std::numbers::pi * a / 256.0));
    for (int py = 0; py < dest.Height(); ++py)
        for (int px = 0; px < dest.Width(); ++px) {
            const std::int64_t dx = px - x;
            const std::int64_t dy = py - y;
            // Inverse mapping: each destination pixel finds its source point, measured from the
            // image centre at 32768 * w (w/2 in 16.16). At heading 0 with w = 41 and x = 400,
            // destination column 380 gives u = 32768, which is column 0, while column 379 gives a
            // negative u and is skipped.
            const std::int64_t u = 32768 * w + dx * cu + dy * su;
            const std::int64_t v = 32768 * h + dy * cu - dx * su;
            if (u < 0 || u >= 65536 * w || v < 0 || v >= 65536 * h)
                continue;
            // Both u and v are non-negative here, so integer division truncates the same way floor
            // would.
            const std::uint16_t pixel = src.Row(static_cast<int>(v / 65536))[u / 65536];
            if (pixel != src.ColorKey())
                dest.Row(py)[px] = pixel;
        }
}

TDirectDrawSurface Filled(int width, int height)
{
    TDirectDrawSurface s(width, height);
    s.Fill(Background);
    return s;
}

bool SamePixels(const TDirectDrawSurface& a, const TDirectDrawSurface& b)
{
    return std::equal(a.Pixels(), a.Pixels() + a.Width() * a.Height(), b.Pixels());
}

// A named destination point for the image centre.
struct Placement {
    const char* Name;
    int X, Y;
};

// For a 40x30 buffer and images up to 13 pixels across.
const Placement Placements[] = {
    {"inside", 20, 15},        {"across left", 2, 15},       {"across right", 38, 15}, {"across top", 20, 1},
    {"across bottom", 20, 29}, {"top left", 0, 0},           {"top right", 39, 0},     {"bottom left", 1, 30},
    {"bottom right", 41, 31},  {"off left", -12, 15},        {"off right", 52, 15},    {"off top", 20, -12},
    {"off bottom", 20, 42},    {"far off", -100000, 900000},
};

TEST(DrawImageRotated, MatchesTheDefinitionEverywhere)
{
    std::vector<int> angles;
    for (int a = 0; a < 256; ++a)
        angles.push_back(a);
    // Extra headings outside 0-255, including the int minimum, check the wrap-around against the
    // reference's & 255.
    angles.insert(angles.end(), {-258, -3, 258, 256 * 1000 + 17, -2147483647 - 1});

    // Odd and even sides: the centre falls on a pixel or between two.
    for (const auto& [w, h] : {std::pair{13, 10}, std::pair{8, 11}, std::pair{1, 1}}) {
        const TDirectDrawSurface image = MakeImage(w, h);
        for (const Placement& at : Placements)
            for (const int angle : angles) {
                TDirectDrawSurface expected = Filled(40, 30);
                TDirectDrawSurface actual = Filled(40, 30);
                ReferenceRotated(expected, image, at.X, at.Y, angle);
                // The size w x h equals the image and the centre is at 0.5, 0.5, so the draw must
                // match ReferenceRotated pixel for pixel.
                render::DrawImageRotated(actual, image, at.X, at.Y, w, h, 0.5, 0.5, angle,
                                         render::Keying::SkipColorKey);
                ASSERT_TRUE(SamePixels(expected, actual))
                    << w << "x" << h << " " << at.Name << " angle " << angle;
            }
    }
}

TEST(DrawImageRotated, NegativeAndLargeHeadingsDrawAsTheirRemainder)
{
    const TDirectDrawSurface image = MakeImage(13, 10);
    // Each pair differs by a multiple of 256: -3 + 256 = 253, 258 - 256 = 2, and -258 + 512 = 254.
    for (const auto& [angle, same] : {std::pair{-3, 253}, std::pair{258, 2}, std::pair{-258, 254}}) {
        TDirectDrawSurface a = Filled(40, 30);
        TDirectDrawSurface b = Filled(40, 30);
        render::DrawImageRotated(a, image, 20, 15, 13, 10, 0.5, 0.5, angle, render::Keying::SkipColorKey);
        render::DrawImageRotated(b, image, 20, 15, 13, 10, 0.5, 0.5, same, render::Keying::SkipColorKey);
        EXPECT_TRUE(SamePixels(a, b)) << angle << " vs " << same;
    }
}

// Where image pixel (i, j) of a 41x46 frame lands for the tank at (400, 300),
// at the four quarter turns.
TEST(DrawImageRotated, QuarterTurnsOfATankFrame)
{
    TDirectDrawSurface image(41, 46);
    for (int j = 0; j < 46; ++j)
        for (int i = 0; i < 41; ++i)
            image.Row(j)[i] = static_cast<std::uint16_t>(1 + i + 64 * j);
    image.SetColorKey(Key);

    struct Case {
        int Angle;
        int (*X)(int i, int j);
        int (*Y)(int i, int j);
    };
    // At the quarter turns, cos and sin scaled by 65536 truncate to exactly 0 or ±65536, so the
    // mapping is a pure permutation and each of the 41 * 46 pixels lands once.
    const Case cases[] = {
        {0, [](int i, int) { return 380 + i; }, [](int, int j) { return 277 + j; }},
        {64, [](int, int j) { return 423 - j; }, [](int i, int) { return 280 + i; }},
        {128, [](int i, int) { return 420 - i; }, [](int, int j) { return 323 - j; }},
        {192, [](int, int j) { return 377 + j; }, [](int i, int) { return 320 - i; }},
    };
    for (const Case& c : cases) {
        TDirectDrawSurface dest = Filled(800, 600);
        render::DrawImageRotated(dest, image, 400, 300, 41, 46, 0.5, 0.5, c.Angle,
                                 render::Keying::SkipColorKey);
        int drawn = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                drawn += dest.Row(y)[x] != Background;
        // Every image value is nonzero and below Background, so counting the non-Background pixels
        // counts exactly the drawn ones.
        EXPECT_EQ(drawn, 41 * 46) << "angle " << c.Angle;
        for (int j = 0; j < 46; ++j)
            for (int i = 0; i < 41; ++i)
                ASSERT_EQ(dest.Row(c.Y(i, j))[c.X(i, j)], image.Row(j)[i])
                    << "angle " << c.Angle << " pixel " << i << "," << j;
    }
}

TEST(DrawImageRotated, TheFirstTankFrameAtTheStart)
{
    const TDIB dib = TDIB::ReadStored(assets::StoredPicture(assets::Picture::t1));
    TDirectDrawSurface tank(dib.Width(), dib.Height());
    render::CopyConverted(dib, tank);
    // Keys the frame on white, as the image list does for the tank frames.
    tank.SetColorKey(render::ColorToRgb565(clWhite));

    struct Box {
        int Left = 1 << 30, Top = 1 << 30, Right = -1, Bottom = -1;
    };
    // Draws the same frame both ways, to separate the frame's full extent from the extent of its
    // non-white pixels.
    for (const auto keying : {render::Keying::Opaque, render::Keying::SkipColorKey}) {
        TDirectDrawSurface dest = Filled(800, 600);
        render::DrawImageRotated(dest, tank, 400, 300, 41, 46, 0.5, 0.5, 0, keying);
        Box box;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                if (dest.Row(y)[x] != Background) {
                    box = {std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x),
                           std::max(box.Bottom, y)};
                }
        // Opaque covers the full 41x46 frame around (400, 300); skipping white trims the box to
        // where the tank's non-white pixels lie.
        if (keying == render::Keying::Opaque) {
            EXPECT_EQ(box.Left, 380);
            EXPECT_EQ(box.Top, 277);
            EXPECT_EQ(box.Right, 420);
            EXPECT_EQ(box.Bottom, 322);
        } else {
            EXPECT_EQ(box.Left, 383);
            EXPECT_EQ(box.Top, 278);
            EXPECT_EQ(box.Right, 417);
            EXPECT_EQ(box.Bottom, 319);
        }
    }
}

TEST(DrawImageRotated, OpaqueWritesKeyPixelsAndScalingPicksNearest)
{
    const TDirectDrawSurface image = MakeImage(4, 4);
    TDirectDrawSurface dest = Filled(20, 20);
    // Drawn at 8x8 from a 4x4 image, each source pixel covers a 2x2 block starting at 10 - 4 = 6,
    // and keyed margin pixels are written too.
    render::DrawImageRotated(dest, image, 10, 10, 8, 8, 0.5, 0.5, 0, render::Keying::Opaque);
    // Doubled: destination (6 + 2i + e, 6 + 2j + f) shows image pixel (i, j).
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            for (int e = 0; e < 2; ++e)
                EXPECT_EQ(dest.Row(6 + 2 * j + e)[6 + 2 * i + e], image.Row(j)[i]);
    // Pixels just outside the 6-13 range stay untouched.
    EXPECT_EQ(dest.Row(5)[5], Background);
    EXPECT_EQ(dest.Row(14)[14], Background);
}

TEST(DrawImageRotated, NothingForAnEmptySize)
{
    const TDirectDrawSurface image = MakeImage(4, 4);
    TDirectDrawSurface dest = Filled(10, 10);
    // A width of 0 and a height of -1 are both treated as empty and draw nothing.
    render::DrawImageRotated(dest, image, 5, 5, 0, 4, 0.5, 0.5, 0, render::Keying::Opaque);
    render::DrawImageRotated(dest, image, 5, 5, 4, -1, 0.5, 0.5, 0, render::Keying::Opaque);
    EXPECT_TRUE(SamePixels(dest, Filled(10, 10)));
}

TEST(DrawImage, CopiesClippedAndSkipsTheKey)
{
    const TDirectDrawSurface image = MakeImage(5, 4);
    for (const auto& [x, y] : {std::pair{2, 3}, std::pair{-2, -1}, std::pair{8, 7}, std::pair{-5, 0},
                               std::pair{10, 2}, std::pair{-2147483647, 2147483647}}) {
        for (const auto keying : {render::Keying::Opaque, render::Keying::SkipColorKey}) {
            TDirectDrawSurface dest = Filled(10, 8);
            // No rotation or scaling: image pixel (i, j) goes to (x + i, y + j), clipped to the
            // 10x8 buffer.
            render::DrawImage(dest, image, x, y, keying);
            for (int py = 0; py < 8; ++py)
                for (int px = 0; px < 10; ++px) {
                    const long long i = static_cast<long long>(px) - x;
                    const long long j = static_cast<long long>(py) - y;
                    std::uint16_t want = Background;
                    if (i >= 0 && i < 5 && j >= 0 && j < 4) {
                        const std::uint16_t s = image.Row(static_cast<int>(j))[i];
                        if (keying == render::Keying::Opaque || s != Key)
                            want = s;
                    }
                    ASSERT_EQ(dest.Row(py)[px], want) << x << "," << y << " at " << px << "," << py;
                }
        }
    }
}

TEST(DrawImage, AnUnkeyedImageIsOpaqueEvenWhenAskedToSkip)
{
    // This image is never given a colour key, so even an all-key-valued image is copied when asked
    // to skip.
    TDirectDrawSurface image(3, 3);
    image.Fill(Key);
    TDirectDrawSurface dest = Filled(3, 3);
    render::DrawImage(dest, image, 0, 0, render::Keying::SkipColorKey);
    EXPECT_EQ(dest.Row(1)[1], Key);
}

} // namespace
