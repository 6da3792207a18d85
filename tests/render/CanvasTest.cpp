// The back buffer's canvas: font height, brush styles, the drawing context and
// the text cache, with the fake text service (each character a solid box of
// height/2 x height, one empty column after it).

#include <string>

#include <gtest/gtest.h>

#include "base/Exception.h"
#include "platform/fake/FakePlatform.h"
#include "render/Canvas.h"
#include "render/ColorConversion.h"

namespace {

// Fill value for the surface; it differs from white ink (0xFFFF) and from the red brush pixel
// (0xF800), so untouched pixels can be told apart from drawn ones.
constexpr std::uint16_t Ground = 0x1234;

struct CanvasFixture : ::testing::Test {
    TDirectDrawSurface surface{40, 30};
    platform::fake::FakeText text;
    // A canvas at 96 pixels per inch on the fixture's 40x30 surface, which the constructor fills
    // with Ground before each test.
    TDirectDrawSurfaceCanvas canvas{&surface, text, 96};

    CanvasFixture() { surface.Fill(Ground); }
    // Counts pixels equal to value across the whole surface, to measure how much ink or brush a
    // draw laid down.
    int CountOf(std::uint16_t value) const
    {
        int n = 0;
        for (int i = 0; i < surface.Width() * surface.Height(); ++i)
            n += surface.Pixels()[i] == value;
        return n;
    }
};

TEST(TFont, HeightFollowsSizeAndPixelsPerInch)
{
    struct Case {
        int Size, Ppi, Height;
    };
    // The expected heights are size * ppi / 72 rounded to nearest and negated; for example, 10 pt
    // at 120 gives 16.67, so -17. A density of 0 is expected to give the same height as 96.
    for (const Case c : {Case{8, 96, -11}, Case{10, 96, -13}, Case{10, 120, -17}, Case{10, 0, -13},
                         Case{9, 96, -12}, Case{10, 72, -10}, Case{12, 144, -24}}) {
        TFont font(c.Ppi);
        font.SetSize(c.Size);
        EXPECT_EQ(font.Height(), c.Height) << c.Size << "pt at " << c.Ppi;
    }
}

TEST(TDirectDrawSurfaceCanvas, DefaultsAsMade)
{
    TDirectDrawSurface surface(4, 4);
    platform::fake::FakeText text;
    const TDirectDrawSurfaceCanvas canvas(&surface, text, 96);
    EXPECT_EQ(canvas.Font.Name, "MS Sans Serif");
    EXPECT_EQ(canvas.Font.Size(), 8);
    EXPECT_EQ(canvas.Font.Height(), -11);
    // The black font colour maps to pixel 0, the brush starts white and solid, and no drawing
    // context is held until the first draw.
    EXPECT_EQ(render::ColorToPixel(canvas.Font.Color), 0);
    EXPECT_EQ(canvas.Brush.Color, 0xFFFFFFu);
    EXPECT_EQ(canvas.Brush.Style, bsSolid);
    EXPECT_FALSE(canvas.HoldsContext());
}

TEST(ColorToPixel, KeepsTheTopBits)
{
    struct Case {
        TColor Color;
        std::uint16_t Pixel;
    };
    // Colours are $00BBGGRR, and the pixel keeps the top 5, 6 and 5 bits of red, green and blue,
    // so 0x070307 drops to 0 because each channel is below its step of 8, 4 or 8.
    for (const Case c :
         {Case{0xFFFFFF, 0xFFFF}, Case{0x000000, 0x0000}, Case{0x0000FF, 0xF800}, Case{0x00FF00, 0x07E0},
          Case{0xFF0000, 0x001F}, Case{0x0050A7AF, 0xAD2A}, Case{0x070307, 0x0000}, Case{0xFF000008, 0x0000}})
        EXPECT_EQ(render::ColorToPixel(c.Color), c.Pixel) << std::hex << c.Color;
}

TEST_F(CanvasFixture, TextIsThePixelHeightOfItsSizeAtTheScreensDensity)
{
    for (const auto& [ppi, rows] : {std::pair{96, 13}, std::pair{120, 17}}) {
        surface.Fill(Ground);
        // A new canvas for each density; each draws one "A" whose box is rows/2 wide and rows
        // tall, so 13 rows gives a 6x13 box of 78 white pixels.
        TDirectDrawSurfaceCanvas c(&surface, text, ppi);
        c.Font.SetSize(10);
        c.Font.Color = 0xFFFFFF;
        c.Brush.Style = bsClear;
        c.TextOut(2, 3, "A");
        // One box of rows/2 x rows, top-left at (2, 3).
        EXPECT_EQ(CountOf(0xFFFF), (rows / 2) * rows) << ppi;
        EXPECT_EQ(surface.Row(3)[2], 0xFFFF);
        EXPECT_EQ(surface.Row(3 + rows - 1)[2 + rows / 2 - 1], 0xFFFF);
        EXPECT_EQ(surface.Row(3 + rows)[2], Ground);
        EXPECT_EQ(surface.Row(2)[2], Ground);
        // Row 2 and column 1 stay Ground, so the box starts exactly at (2, 3) and nothing bleeds
        // above it or to its left.
        EXPECT_EQ(surface.Row(3)[1], Ground);
    }
}

TEST_F(CanvasFixture, ClearBrushLeavesThePictureBetweenLettersSolidFillsTheCells)
{
    canvas.Font.SetSize(10); // 13 px: cells 6 wide, a gap column at x + 6
    canvas.Font.Color = 0xFFFFFF;
    canvas.Brush.Style = bsClear;
    // With a clear brush only the two letter boxes are inked, A at columns 0-5 and B at 14-19; the
    // space draws no box.
    canvas.TextOut(0, 0, "A B");
    EXPECT_EQ(surface.Row(5)[6], Ground);  // between the letters
    EXPECT_EQ(surface.Row(5)[8], Ground);  // the blank
    EXPECT_EQ(surface.Row(5)[14], 0xFFFF); // the B
    EXPECT_EQ(CountOf(0xFFFF), 2 * 6 * 13);

    surface.Fill(Ground);
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = 0x0000FF;
    canvas.TextOut(0, 0, "A B");
    EXPECT_EQ(surface.Row(5)[6], 0xF800);
    EXPECT_EQ(surface.Row(5)[8], 0xF800);
    // The solid brush fills all three 7x13 cells (273 pixels) in red, minus the 156 inked by the
    // two letters, which leaves 117.
    EXPECT_EQ(CountOf(0xF800), 3 * 7 * 13 - 2 * 6 * 13);
    EXPECT_EQ(surface.Row(13)[0], Ground); // below the cells
    EXPECT_EQ(surface.Row(0)[21], Ground); // after the last cell
}

TEST_F(CanvasFixture, TextIsCutAtTheSurfaceEdges)
{
    canvas.Font.Color = 0xFFFFFF;
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = 0x0000FF;
    // Size 8: 11 px, cells 5 wide plus a gap.
    for (const auto& [x, y] : {std::pair{-3, -4}, std::pair{36, 25}, std::pair{-100, 5}, std::pair{5, 1000},
                               std::pair{-2147483647, 2147483647}}) {
        surface.Fill(Ground);
        canvas.TextOut(x, y, "AB");
        for (int py = 0; py < 30; ++py)
            for (int px = 0; px < 40; ++px) {
                // The offsets are taken in long long so px - x stays exact when x is near the int
                // limits.
                const long long i = static_cast<long long>(px) - x;
                const long long j = static_cast<long long>(py) - y;
                std::uint16_t want = Ground;
                if (i >= 0 && i < 12 && j >= 0 && j < 11)
                    want = (i % 6) < 5 ? 0xFFFF : 0xF800;
                ASSERT_EQ(surface.Row(py)[px], want) << x << "," << y << " at " << px << "," << py;
            }
    }
}

TEST_F(CanvasFixture, ALostSurfaceHandsOutNoContext)
{
    surface.SetLost(true);
    try {
        canvas.TextOut(0, 0, "x");
        FAIL() << "no failure";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), "Canvas does not allow drawing");
    }
    EXPECT_FALSE(canvas.HoldsContext());
    EXPECT_EQ(CountOf(Ground), 40 * 30);

    surface.SetLost(false);
    canvas.TextOut(0, 0, "x");
    EXPECT_TRUE(canvas.HoldsContext());
    // A context once taken stays usable until it is handed back.
    surface.SetLost(true);
    EXPECT_NO_THROW(canvas.TextOut(0, 0, "x"));
    canvas.ReleaseContext();
    EXPECT_FALSE(canvas.HoldsContext());
    canvas.ReleaseContext(); // holding none: nothing happens
    // After release the lost surface is asked for a context again, so the draw throws.
    EXPECT_THROW(canvas.TextOut(0, 0, "x"), EInvalidOperation);
}

TEST(TDirectDrawSurfaceCanvas, NoSurfaceNoDrawing)
{
    platform::fake::FakeText text;
    TDirectDrawSurfaceCanvas canvas(nullptr, text, 96);
    // A canvas made with no surface constructs without error but throws on its first draw.
    EXPECT_THROW(canvas.TextOut(0, 0, "x"), EInvalidOperation);
}

TEST_F(CanvasFixture, TextsAreRenderedOnlyWhenTheyOrTheFontChange)
{
    canvas.Brush.Style = bsClear;
    for (int tick = 0; tick < 5; ++tick) {
        canvas.TextOut(25, 10, "258");
        canvas.TextOut(5, 10, "fps:0");
        canvas.ReleaseContext();
    }
    // Five ticks of the same two texts render only once each; ReleaseContext between ticks does
    // not empty the cache.
    EXPECT_EQ(text.Renders, 2);
    canvas.TextOut(25, 10, "259");
    EXPECT_EQ(text.Renders, 3);
    canvas.Font.SetSize(10);
    canvas.TextOut(25, 10, "259");
    EXPECT_EQ(text.Renders, 4);
    canvas.Font.SetSize(8);
    canvas.TextOut(25, 10, "258");
    canvas.TextOut(25, 10, "259");
    // Back at size 8, both "258" and "259" were already rendered at that size, so neither renders
    // again.
    EXPECT_EQ(text.Renders, 4);
    // A cached text draws exactly as it did when it was rendered.
    TDirectDrawSurface fresh(40, 30);
    fresh.Fill(Ground);
    platform::fake::FakeText otherText;
    TDirectDrawSurfaceCanvas other(&fresh, otherText, 96);
    other.Brush.Style = bsClear;
    surface.Fill(Ground);
    canvas.TextOut(3, 4, "fps:0");
    other.TextOut(3, 4, "fps:0");
    // The other canvas renders "fps:0" fresh while this one reuses its cached copy, and the two
    // surfaces must match pixel for pixel.
    EXPECT_TRUE(std::equal(surface.Pixels(), surface.Pixels() + 40 * 30, fresh.Pixels()));
}

TEST(TDirectDrawSurfaceCanvas, GlyphEdgesAreCrisp)
{
    // A text service that shades: half coverage and less is no ink, more is
    // full ink in the font colour, never a blend.
    struct ShadedText : platform::IText {
        bool Render(const std::string&, int, platform::TextMask& mask) override
        {
            mask = {4, 1, {0, 127, 128, 255}};
            return true;
        }
    } text;
    TDirectDrawSurface surface(4, 1);
    surface.Fill(Ground);
    TDirectDrawSurfaceCanvas canvas(&surface, text, 96);
    canvas.Font.Color = 0xFFFFFF;
    canvas.Brush.Style = bsClear;
    canvas.TextOut(0, 0, "x");
    EXPECT_EQ(surface.Row(0)[0], Ground);
    EXPECT_EQ(surface.Row(0)[1], Ground);
    EXPECT_EQ(surface.Row(0)[2], 0xFFFF);
    EXPECT_EQ(surface.Row(0)[3], 0xFFFF);
}

TEST(TDirectDrawSurfaceCanvas, AFailingTextServiceDrawsNothing)
{
    TDirectDrawSurface surface(8, 8);
    surface.Fill(Ground);
    platform::fake::FakeText text;
    text.Fail = true;
    TDirectDrawSurfaceCanvas canvas(&surface, text, 96);
    EXPECT_NO_THROW(canvas.TextOut(0, 0, "x"));
    EXPECT_EQ(surface.Row(0)[0], Ground);
}

} // namespace
