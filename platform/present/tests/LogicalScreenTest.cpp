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
using platform::present::LogicalScreen;
using platform::present::PixelRect;
using platform::present::ScreenState;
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
    LayOver(screen.data(), 4, 3, picture, 3, 3, 2, 2, 2);
    EXPECT_EQ(screen, (std::vector<std::uint16_t>{9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 1, 2}));
    // Wholly off the screen, and from above and left of it.
    LayOver(screen.data(), 4, 3, picture, 3, 3, 2, 5, 0);
    LayOver(screen.data(), 4, 3, picture, 3, 3, 2, -2, -1);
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

TEST(LogicalScreen, ShowsAWholePictureAsItIsAndAPartOverTheKeptScreen)
{
    // A 2x2 screen; each step shows a picture and what is presented must be
    // the picture itself (whole) or the kept screen with the part over it.
    const std::uint16_t whole[] = {1, 2, 3, 4};
    const std::uint16_t dot[] = {7};
    const std::uint16_t wide[] = {5, 6, 0, 0}; // 2x1 at pitch 4
    enum class Step { Whole, Dot, Wide, Clear };
    struct Case {
        Step Do;
        bool Direct; // the picture itself, not the kept screen
        std::vector<std::uint16_t> Expected;
    };
    // clang-format off
    const Case cases[] = {
        {Step::Dot, false, {0, 0, 0, 7}},   // a new screen is black
        {Step::Wide, false, {5, 6, 0, 7}},  // parts add up
        {Step::Whole, true, {1, 2, 3, 4}},  // the whole picture, straight
        {Step::Dot, false, {0, 0, 0, 7}},   // what was whole is not kept
        {Step::Clear, false, {0, 0, 0, 0}}, // cleared: black again
        {Step::Wide, false, {5, 6, 0, 0}},
    };
    // clang-format on
    LogicalScreen screen;
    screen.Make(2, 2);
    int step = 0;
    for (const Case& c : cases) {
        LogicalScreen::Shown shown{};
        const std::uint16_t* picture = nullptr;
        switch (c.Do) {
        case Step::Whole: shown = screen.Over(picture = whole, 2, 2, 2, 0, 0); break;
        case Step::Dot: shown = screen.Over(picture = dot, 1, 1, 1, 1, 1); break;
        case Step::Wide: shown = screen.Over(picture = wide, 4, 2, 1, 0, 0); break;
        case Step::Clear:
            screen.Clear();
            shown = screen.Over(picture = dot, 1, 1, 1, 5, 5); // off the screen
            break;
        }
        EXPECT_EQ(shown.Pixels == picture, c.Direct) << "step " << step;
        std::vector<std::uint16_t> presented;
        for (int y = 0; y < 2; ++y)
            presented.insert(presented.end(), shown.Pixels + y * shown.Pitch,
                             shown.Pixels + y * shown.Pitch + 2);
        EXPECT_EQ(presented, c.Expected) << "step " << step;
        ++step;
    }
}

TEST(LogicalScreen, RefusesAPictureOnALostOrMissingScreenOrWithoutPixels)
{
    const std::uint16_t pixel[] = {1};
    struct Case {
        bool Made;
        ScreenState State;
        const std::uint16_t* Pixels;
        int Width, Height;
        const char* Expected;
    };
    // clang-format off
    const Case cases[] = {
        {true, ScreenState::Made, pixel, 1, 1, ""},
        {false, ScreenState::Made, pixel, 1, 1, "there is no screen"},
        {true, ScreenState::Missing, pixel, 1, 1, "there is no screen"},
        {true, ScreenState::Lost, pixel, 1, 1, "the screen is lost"},
        {false, ScreenState::Lost, nullptr, 0, 0, "the screen is lost"}, // lost comes first
        {true, ScreenState::Made, nullptr, 1, 1, "there is no picture"},
        {true, ScreenState::Made, pixel, 0, 1, "there is no picture"},
        {true, ScreenState::Made, pixel, 1, -1, "there is no picture"},
    };
    // clang-format on
    for (const Case& c : cases) {
        LogicalScreen screen;
        screen.Make(2, 2);
        if (!c.Made)
            screen.Drop();
        EXPECT_EQ(screen.Refusal(c.State, c.Pixels, c.Width, c.Height), c.Expected)
            << c.Made << static_cast<int>(c.State) << " " << c.Width << "x" << c.Height;
    }
}
