// The present's change finder: where a picture differs from the one shown
// last, as a few rectangles that hold every changed pixel.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <string>
#include <vector>

#include "platform/present/ChangeFinder.h"

namespace {

using platform::present::ChangeFinder;
using platform::present::PixelRect;

struct Picture {
    int Width, Height;
    std::vector<std::uint16_t> Pixels;

    Picture(int w, int h) : Width(w), Height(h), Pixels(static_cast<std::size_t>(w) * h)
    {
        for (std::size_t i = 0; i < Pixels.size(); ++i) // a texture, as the sand is
            Pixels[i] = static_cast<std::uint16_t>(i * 2654435761u >> 9);
    }
    std::uint16_t& At(int x, int y) { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
    // A block drawn over: every pixel in it changes.
    void Change(const PixelRect& r)
    {
        for (int y = r.Y; y < r.Bottom(); ++y)
            for (int x = r.X; x < r.Right(); ++x)
                At(x, y) ^= 0x5A5A;
    }
};

bool Inside(const PixelRect& r, int x, int y)
{
    return x >= r.X && x < r.Right() && y >= r.Y && y < r.Bottom();
}

long long Area(const std::vector<PixelRect>& rects)
{
    long long a = 0;
    for (const PixelRect& r : rects)
        a += static_cast<long long>(r.Width) * r.Height;
    return a;
}

// The rectangles lie in the picture, do not overlap, are no more than the
// finder promises, and hold every pixel that differs between the two pictures.
::testing::AssertionResult Holds(const std::vector<PixelRect>& rects, const Picture& before,
                                 const Picture& after)
{
    if (rects.size() > ChangeFinder::MaxRects)
        return ::testing::AssertionFailure() << rects.size() << " rectangles";
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const PixelRect& r = rects[i];
        if (r.Empty() || r.X < 0 || r.Y < 0 || r.Right() > after.Width || r.Bottom() > after.Height)
            return ::testing::AssertionFailure() << "rectangle " << i << " is not inside the picture";
        for (std::size_t j = i + 1; j < rects.size(); ++j) {
            const PixelRect& o = rects[j];
            if (r.X < o.Right() && o.X < r.Right() && r.Y < o.Bottom() && o.Y < r.Bottom())
                return ::testing::AssertionFailure() << "rectangles " << i << " and " << j << " overlap";
        }
    }
    for (int y = 0; y < after.Height; ++y)
        for (int x = 0; x < after.Width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * after.Width + x;
            if (before.Pixels[at] == after.Pixels[at])
                continue;
            bool held = false;
            for (const PixelRect& r : rects)
                held = held || Inside(r, x, y);
            if (!held)
                return ::testing::AssertionFailure()
                       << "the change at " << x << "," << y << " is in no rectangle";
        }
    return ::testing::AssertionSuccess();
}

// Shows `after` to a finder that last saw `before`.
std::vector<PixelRect> Changes(const Picture& before, const Picture& after)
{
    ChangeFinder finder(before.Width, before.Height);
    finder.Find(before.Pixels.data(), before.Width);
    return finder.Find(after.Pixels.data(), after.Width);
}

TEST(ChangeFinder, FirstPictureIsWholeThenOnlyChanges)
{
    // Sizes that are and are not whole numbers of cells; a pitch wider than a row.
    for (const std::pair<int, int>& size : {std::pair{70, 37}, std::pair{800, 600}, std::pair{1, 1}}) {
        const int w = size.first, h = size.second;
        Picture p(w, h);
        const int pitch = w + 3;
        std::vector<std::uint16_t> padded(static_cast<std::size_t>(pitch) * h, 0xBEEF);
        const auto show = [&] {
            for (int y = 0; y < h; ++y)
                std::copy_n(&p.At(0, y), w, &padded[static_cast<std::size_t>(y) * pitch]);
        };
        ChangeFinder finder(w, h);
        show();
        EXPECT_EQ(finder.Find(padded.data(), pitch), (std::vector<PixelRect>{{0, 0, w, h}})) << w << "x" << h;
        EXPECT_TRUE(finder.Find(padded.data(), pitch).empty()) << w << "x" << h;

        const Picture before = p;
        p.At(w - 1, h - 1) ^= 1; // one bit of one pixel, at the far corner
        show();
        const auto rects = finder.Find(padded.data(), pitch);
        ASSERT_EQ(rects.size(), 1u) << w << "x" << h;
        EXPECT_TRUE(Holds(rects, before, p));
        EXPECT_LE(rects[0].Width, ChangeFinder::TileWidth);
        EXPECT_LE(rects[0].Height, ChangeFinder::BandHeight);
        // It keeps the last picture, every pixel of it: the same again changes nothing.
        EXPECT_TRUE(finder.Find(padded.data(), pitch).empty()) << "keeps the last picture, " << w << "x" << h;
    }
}

TEST(ChangeFinder, ChangesComeOutAsFewSmallRectangles)
{
    struct Case {
        std::string Name;
        std::vector<PixelRect> Drawn;
        std::size_t Rects; // as many as this
        long long MaxArea; // and no more pixels than this
    };
    const Case cases[] = {
        {"one pixel", {{400, 300, 1, 1}}, 1, 32 * 16},
        {"two far apart", {{3, 2, 1, 1}, {790, 590, 2, 2}}, 2, 2 * 32 * 16},
        // The tank's neighbourhood as it turns and moves (its old and new
        // place) and the two status texts.
        {"tank and status",
         {{378, 276, 46, 52}, {381, 273, 46, 52}, {10, 570, 90, 13}, {110, 570, 60, 13}},
         2,
         96 * 64 + 192 * 32},
        // Two changes on the same rows, apart.
        {"side by side", {{0, 100, 20, 20}, {700, 100, 20, 20}}, 2, 2 * 64 * 48},
        {"everything", {{0, 0, 800, 600}}, 1, 800 * 600},
    };
    for (const Case& c : cases) {
        const Picture before(800, 600);
        Picture after = before;
        for (const PixelRect& r : c.Drawn)
            after.Change(r);
        const auto rects = Changes(before, after);
        EXPECT_TRUE(Holds(rects, before, after)) << c.Name;
        EXPECT_EQ(rects.size(), c.Rects) << c.Name;
        EXPECT_LE(Area(rects), c.MaxArea) << c.Name;
    }
}

TEST(ChangeFinder, ScatteredChangesAreMergedToFew)
{
    // A pixel changed in every other cell, across the whole picture, and a
    // few dozen small changes: never more than MaxRects, all held.
    for (const int step : {64, 150, 233}) {
        const Picture before(800, 600);
        Picture after = before;
        for (int y = 5; y < 600; y += step / 2)
            for (int x = 7; x < 800; x += step)
                after.At(x, y) ^= 0xFFFF;
        EXPECT_TRUE(Holds(Changes(before, after), before, after)) << step;
    }
}

TEST(ChangeFinder, NoPictureChangesNothing)
{
    Picture p(40, 20);
    ChangeFinder finder(40, 20);
    finder.Find(p.Pixels.data(), 40);
    EXPECT_TRUE(finder.Find(nullptr, 40).empty());
    EXPECT_TRUE(finder.Find(p.Pixels.data(), 39).empty()); // a pitch shorter than a row
    p.At(0, 0) ^= 1;
    EXPECT_EQ(finder.Find(p.Pixels.data(), 40).size(), 1u);
}

} // namespace
