// The text service of the glyph atlas compiled in against the text service on
// SDL2_ttf, at the status line's em height: every text the status line can
// show must come out as the same whole mask (size and every coverage byte).
//
// Why the glyphs alone, every ordered pair, the longest texts and a sample
// cover every text: SDL2_ttf places each glyph's bitmap at the pen's whole
// pixel plus the bitmap's own offset, the pen moving by each glyph's advance
// plus the adjustment of that glyph and the next; the line's mask is the
// union of the glyphs' boxes (with the pen's end) and the bitmaps or-ed into
// it. Here every advance is a whole number of pixels and no pair is adjusted
// (TheLayoutIsInWholePixels holds that), so the pen is whole at every glyph
// and a glyph's place is the sum of the steps of the pairs before it: what a
// text can get wrong is a glyph's bitmap or box (the glyphs alone), one step
// or the ink two neighbours share (the pairs), or the line's extent, which
// grows with the text (the longest ones). The sample then draws texts as the
// status line writes them, and strings of every character in any order. The
// atlas maker proves every triple and each pair repeated at build time too.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Unit1.h"
#include "platform/atlas/AtlasText.h"
#include "platform/sdl/SdlText.h"
#include "render/Canvas.h"

namespace {

using platform::TextMask;
using platform::atlas::AtlasText;
using platform::atlas::CompiledAtlas;

// The status line's characters: what std::to_string writes for an int, and
// the fixed text before the frame rate.
const std::string StatusLineCharacters = "0123456789-fps:";

// The em height the status line's font has: 10 points at the display's 96
// pixels per inch.
int StatusLineEmHeight()
{
    TFont font(96);
    font.SetSize(10);
    return -font.Height();
}

class AtlasTextTest : public ::testing::Test {
protected:
    // The mismatches of the texts, each with the sizes of both masks.
    std::vector<std::string> Mismatches(const std::vector<std::string>& texts)
    {
        std::vector<std::string> faults;
        for (const std::string& text : texts) {
            TextMask expected, drawn;
            const bool rendered = sdl_.Render(text, em_, expected);
            const bool composed = atlas_.Render(text, em_, drawn);
            if (!rendered || !composed || drawn.Width != expected.Width || drawn.Height != expected.Height ||
                drawn.Coverage != expected.Coverage)
                faults.push_back("\"" + text + "\": atlas " + (composed ? Size(drawn) : "nothing") +
                                 ", SDL2_ttf " + (rendered ? Size(expected) : "nothing"));
        }
        return faults;
    }

    static std::string Size(const TextMask& mask)
    {
        return std::to_string(mask.Width) + "x" + std::to_string(mask.Height);
    }

    const int em_ = StatusLineEmHeight();
    platform::sdl::SdlText sdl_;
    AtlasText atlas_{CompiledAtlas()};
};

TEST_F(AtlasTextTest, TheAtlasHoldsTheStatusLinesEmHeightAndCharacters)
{
    ASSERT_EQ(atlas_.Fault(), "");
    EXPECT_EQ(atlas_.EmHeights(), std::vector<int>{em_});
    // Every character the two texts can hold, and nothing else.
    const std::string extremes = HeadingText(std::numeric_limits<std::int32_t>::min()) +
                                 FrameRateText(std::numeric_limits<std::int32_t>::min()) +
                                 FrameRateText(std::numeric_limits<std::int32_t>::max());
    std::string fault;
    const auto faces = platform::atlas::Read(CompiledAtlas(), fault);
    ASSERT_TRUE(faces) << fault;
    std::string held;
    for (const auto& glyph : faces->front().Glyphs)
        held += glyph.Character;
    EXPECT_EQ(held, StatusLineCharacters);
    EXPECT_EQ(extremes.find_first_not_of(held), std::string::npos) << extremes;
}

TEST_F(AtlasTextTest, TheLayoutIsInWholePixels)
{
    std::string fault;
    const auto faces = platform::atlas::Read(CompiledAtlas(), fault);
    ASSERT_TRUE(faces) << fault;
    for (const auto& glyph : faces->front().Glyphs)
        EXPECT_EQ(glyph.Advance % 64, 0) << glyph.Character;
    EXPECT_TRUE(faces->front().Pairs.empty());
}

TEST_F(AtlasTextTest, EveryGlyphAndEveryPairAsSdlTtfDrawsThem)
{
    std::vector<std::string> texts;
    for (char a : StatusLineCharacters) {
        texts.emplace_back(1, a);
        for (char b : StatusLineCharacters)
            texts.push_back({a, b});
    }
    EXPECT_EQ(Mismatches(texts), std::vector<std::string>{});
}

TEST_F(AtlasTextTest, TheLongestAndASampleOfTextsAsSdlTtfDrawsThem)
{
    constexpr auto Min = std::numeric_limits<std::int32_t>::min();
    constexpr auto Max = std::numeric_limits<std::int32_t>::max();
    std::vector<std::string> texts = {FrameRateText(Min), HeadingText(Min), FrameRateText(Max),
                                      HeadingText(Max),   FrameRateText(0), HeadingText(0),
                                      "fps:-2147483648",  "-2147483648"};
    std::mt19937 random(32);
    for (int i = 0; i < 1000; ++i) {
        const auto value = static_cast<std::int32_t>(random());
        texts.push_back(HeadingText(value));
        texts.push_back(FrameRateText(value % 1000));
        std::string any(1 + random() % 16, ' ');
        for (char& c : any)
            c = StatusLineCharacters[random() % StatusLineCharacters.size()];
        texts.push_back(any);
    }
    EXPECT_EQ(Mismatches(texts), std::vector<std::string>{});
}

TEST_F(AtlasTextTest, WhatItRefuses)
{
    TextMask mask;
    // The empty text: an empty mask one cell high, as on SDL2_ttf.
    TextMask empty;
    ASSERT_TRUE(sdl_.Render("", em_, empty));
    ASSERT_TRUE(atlas_.Render("", em_, mask));
    EXPECT_EQ(mask.Width, 0);
    EXPECT_EQ(mask.Height, empty.Height);

    struct Case {
        std::string Text;
        int Em;
    };
    for (const Case& c :
         {Case{"fps:60", em_ - 2}, Case{"fps:60", em_ + 4}, Case{"fps:60", 0}, Case{"fps:60", -13},
          Case{"fps: 60", em_}, Case{"x", em_}, Case{"12\xC3\xA9", em_}, Case{std::string(1, '\0'), em_}}) {
        mask = TextMask{7, 7, {}};
        EXPECT_FALSE(atlas_.Render(c.Text, c.Em, mask)) << c.Text << " at " << c.Em;
    }
}

TEST(AtlasText, ABadAtlasRendersNothingAndSaysWhy)
{
    const auto good = CompiledAtlas();
    std::vector<std::vector<std::uint8_t>> bad;
    // Cut short anywhere, one byte too many, another mark or version.
    for (std::size_t size = 0; size < good.size(); ++size)
        bad.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
    bad.emplace_back(good.begin(), good.end());
    bad.back().push_back(0);
    bad.emplace_back(good.begin(), good.end());
    bad.back()[0] = 'X';
    bad.emplace_back(good.begin(), good.end());
    bad.back()[4] = 2;
    for (const auto& bytes : bad) {
        AtlasText text(bytes);
        TextMask mask;
        EXPECT_NE(text.Fault(), "") << bytes.size() << " bytes";
        EXPECT_FALSE(text.Render("fps:60", StatusLineEmHeight(), mask)) << bytes.size() << " bytes";
    }
}

} // namespace
