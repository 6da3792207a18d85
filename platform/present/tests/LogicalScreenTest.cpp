// What every display of the logical screen does alike: the picture's place
// on an output, a part of a picture laid over the screen, and XRGB turned
// into a canvas's RGBA.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/present/LogicalScreen.h"

namespace {

using platform::present::FitCentred;
using platform::present::LayOver;
using platform::present::PixelRect;
using platform::present::SwapRedAndBlue;

TEST(LogicalScreen, ThePictureTakesTheLargestCentredRectangleOfItsAspect)
{
    struct Case {
        int OutputWidth, OutputHeight;
        PixelRect Expected;
    };
    // clang-format off
    const Case cases[] = {
        {800, 600, {0, 0, 800, 600}},       // the same size
        {1600, 1200, {0, 0, 1600, 1200}},   // a whole multiple
        {1920, 1080, {240, 0, 1440, 1080}}, // wider: bars left and right
        {390, 844, {0, 276, 390, 292}},     // taller: bars above and below, rounded down
        {1, 1, {0, 0, 1, 1}},               // never less than a pixel
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(FitCentred(800, 600, c.OutputWidth, c.OutputHeight), c.Expected)
            << c.OutputWidth << "x" << c.OutputHeight;
}

TEST(LogicalScreen, OnlyThePartOnTheScreenIsLaidOverIt)
{
    // A 3x2 picture of 1..6 on a 4x3 screen of 9s, at (2, 2): its top left
    // 2x1 lands in the bottom right corner; the rest of the screen stays.
    std::vector<std::uint16_t> screen(12, 9);
    const std::uint16_t picture[] = {1, 2, 3, 4, 5, 6};
    LayOver(screen, 4, 3, picture, 3, 3, 2, 2, 2);
    EXPECT_EQ(screen, (std::vector<std::uint16_t>{9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 1, 2}));
    // Wholly off the screen, and from above and left of it.
    LayOver(screen, 4, 3, picture, 3, 3, 2, 5, 0);
    LayOver(screen, 4, 3, picture, 3, 3, 2, -2, -1);
    EXPECT_EQ(screen, (std::vector<std::uint16_t>{6, 9, 9, 9, 9, 9, 9, 9, 9, 9, 1, 2}));
}

TEST(LogicalScreen, RedAndBlueSwapInTheRectangleAlone)
{
    // A 3x2 area; the rectangle is its right column.
    std::vector<std::uint32_t> area(6, 0xFF112233u);
    SwapRedAndBlue(area.data(), 3, {2, 0, 1, 2});
    EXPECT_EQ(area, (std::vector<std::uint32_t>{0xFF112233u, 0xFF112233u, 0xFF332211u, 0xFF112233u,
                                                0xFF112233u, 0xFF332211u}));
}

} // namespace
