// The text service with the compiled-in font through SDL2_ttf.

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Unit1.h"
#include "assets/Assets.h"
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
        int CapRows;    // the rows of a 1, as many as of an M
    };
    // DejaVu Sans: the cell is 1.164 em, capitals and digits 0.729 em high.
    // An em of 11 gives the 13-pixel cell of the form's default font.
    for (const Case c : {Case{11, 13, 8}, Case{13, 16, 9}, Case{17, 20, 12}}) {
        platform::TextMask mask;
        ASSERT_TRUE(text.Render("1", c.Em, mask)) << c.Em;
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

// The font compiled in is cut to the status line's characters. Both of its
// texts are signed decimals, so these values hold every character they can:
// the sign and all ten digits, and the longest numbers.
std::vector<std::string> StatusTexts()
{
    std::vector<std::string> texts;
    for (const std::int32_t value : {std::numeric_limits<std::int32_t>::min(),
                                     std::numeric_limits<std::int32_t>::max(), 0, -1, 1234567890, 60}) {
        texts.push_back(HeadingText(value));
        texts.push_back(FrameRateText(value));
    }
    return texts;
}

std::set<char> StatusCharacters()
{
    std::set<char> characters;
    for (const std::string& text : StatusTexts())
        characters.insert(text.begin(), text.end());
    return characters;
}

struct FontCloser {
    void operator()(TTF_Font* font) const { TTF_CloseFont(font); }
};
using Font = std::unique_ptr<TTF_Font, FontCloser>;

class CompiledFont : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(TTF_Init(), 0) << TTF_GetError(); }
    void TearDown() override { TTF_Quit(); }
    static Font Open(int pixelHeight)
    {
        const auto data = assets::Font();
        return Font(
            TTF_OpenFontRW(SDL_RWFromConstMem(data.data(), static_cast<int>(data.size())), 1, pixelHeight));
    }
    // The font it was cut from.
    static Font OpenWhole(int pixelHeight) { return Font(TTF_OpenFont(PROJECT1_WHOLE_FONT, pixelHeight)); }
};

TEST_F(CompiledFont, HoldsEveryCharacterOfTheStatusLinesTexts)
{
    const Font font = Open(13);
    ASSERT_TRUE(font) << TTF_GetError();
    const std::set<char> characters = StatusCharacters();
    EXPECT_EQ(characters.size(), 15u); // "fps:", the minus and ten digits
    for (const char c : characters)
        EXPECT_TRUE(TTF_GlyphIsProvided32(font.get(), static_cast<Uint32>(c))) << "'" << c << "'";
    // and nothing else: the font is the cut one
    EXPECT_FALSE(TTF_GlyphIsProvided32(font.get(), 'M'));
}

TEST_F(CompiledFont, DrawsAsTheWholeFont)
{
    // Every pair of the status line's characters (kerning), and its texts, at
    // the status line's sizes and beyond: the same pixels as from the whole
    // font, so no picture changes with the cut.
    std::vector<std::string> texts = StatusTexts();
    const std::set<char> characters = StatusCharacters();
    for (const char a : characters)
        for (const char b : characters)
            texts.push_back({a, b});
    for (int height = 6; height <= 40; ++height) {
        const Font cut = Open(height);
        const Font whole = OpenWhole(height);
        ASSERT_TRUE(cut && whole) << TTF_GetError();
        EXPECT_EQ(TTF_FontHeight(cut.get()), TTF_FontHeight(whole.get())) << height;
        EXPECT_EQ(TTF_FontAscent(cut.get()), TTF_FontAscent(whole.get())) << height;
        for (const std::string& text : texts) {
            SDL_Surface* const a =
                TTF_RenderUTF8_Solid(cut.get(), text.c_str(), SDL_Color{255, 255, 255, 255});
            SDL_Surface* const b =
                TTF_RenderUTF8_Solid(whole.get(), text.c_str(), SDL_Color{255, 255, 255, 255});
            ASSERT_TRUE(a && b) << TTF_GetError();
            bool same = a->w == b->w && a->h == b->h;
            for (int y = 0; same && y < a->h; ++y)
                same = std::equal(static_cast<const Uint8*>(a->pixels) + y * a->pitch,
                                  static_cast<const Uint8*>(a->pixels) + y * a->pitch + a->w,
                                  static_cast<const Uint8*>(b->pixels) + y * b->pitch);
            EXPECT_TRUE(same) << "'" << text << "' at " << height << " px";
            SDL_FreeSurface(a);
            SDL_FreeSurface(b);
        }
    }
}

} // namespace
