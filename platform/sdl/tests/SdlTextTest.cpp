// The text service with the compiled-in font through SDL2_ttf.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/sdl/SdlText.h"
#include "render/Canvas.h"

namespace {

struct Ink {
    int Top = -1, Bottom = -1;
    int Rows() const { return Top < 0 ? 0 : Bottom - Top + 1; }
};

Ink InkOf(const platform::TextMask& mask)
{
    Ink ink;
    for (int y = 0; y < mask.Height; ++y)
        for (int x = 0; x < mask.Width; ++x)
            if (mask.Coverage[static_cast<std::size_t>(y) * mask.Width + x] != 0) {
                if (ink.Top < 0)
                    ink.Top = y;
                ink.Bottom = y;
            }
    return ink;
}

TEST(SdlText, TheFontsPixelSizesAtTheStatusLinesEmHeights)
{
    platform::sdl::SdlText text;
    struct Case {
        int Em;
        int CellHeight; // ascent plus descent
        int CapRows;    // the rows of an M
    };
    // DejaVu Sans: the cell is 1.164 em, capitals 0.729 em high. An em of 11
    // gives the 13-pixel cell of the form's default font.
    for (const Case c : {Case{11, 13, 8}, Case{13, 16, 9}, Case{17, 20, 12}}) {
        platform::TextMask mask;
        ASSERT_TRUE(text.Render("M", c.Em, mask)) << c.Em;
        EXPECT_EQ(mask.Height, c.CellHeight) << c.Em;
        EXPECT_EQ(InkOf(mask).Rows(), c.CapRows) << c.Em;
    }
}

TEST(SdlText, CrispMasksOneCellHighAndAsWideAsTheText)
{
    platform::sdl::SdlText text;
    platform::TextMask one, many;
    ASSERT_TRUE(text.Render("fps:60", 13, many));
    ASSERT_TRUE(text.Render("f", 13, one));
    EXPECT_EQ(many.Height, 16);
    EXPECT_GT(many.Width, 4 * one.Width);
    ASSERT_EQ(many.Coverage.size(), static_cast<std::size_t>(many.Width) * many.Height);
    EXPECT_TRUE(std::all_of(many.Coverage.begin(), many.Coverage.end(),
                            [](std::uint8_t c) { return c == 0 || c == 255; }));
    // Ink from the ascender of the f to the bottom of the p.
    const Ink ink = InkOf(many);
    EXPECT_LE(ink.Top, 3);
    EXPECT_EQ(ink.Bottom, 15);
}

TEST(SdlText, EmptyAndImpossibleRequests)
{
    platform::sdl::SdlText text;
    platform::TextMask mask;
    EXPECT_TRUE(text.Render("", 13, mask));
    EXPECT_EQ(mask.Width, 0);
    EXPECT_FALSE(text.Render("x", 0, mask));
    EXPECT_FALSE(text.Render("x", -13, mask));
    EXPECT_FALSE(text.Render("x", 100000, mask));
    EXPECT_TRUE(text.Render("-3", 13, mask)); // still works after refusals
}

TEST(SdlText, TheStatusLineThroughTheCanvasAtTwoDensities)
{
    platform::sdl::SdlText text;
    for (const auto& [ppi, capRows] : {std::pair{96, 9}, std::pair{120, 12}}) {
        TDirectDrawSurface surface(100, 40);
        surface.Fill(0x1234);
        TDirectDrawSurfaceCanvas canvas(&surface, text, ppi);
        canvas.Brush.Style = bsClear;
        canvas.Font.Color = 0xFFFFFF;
        canvas.Font.SetSize(10);
        canvas.TextOut(10, 5, "258");
        int top = -1, bottom = -1, other = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 100; ++x) {
                const std::uint16_t p = surface.Row(y)[x];
                if (p == 0xFFFF) {
                    top = top < 0 ? y : top;
                    bottom = y;
                } else if (p != 0x1234) {
                    ++other;
                }
            }
        EXPECT_EQ(bottom - top + 1, capRows) << ppi; // digits stand as high as capitals
        EXPECT_EQ(other, 0) << ppi;                  // white or untouched, nothing blended
    }
}

} // namespace
