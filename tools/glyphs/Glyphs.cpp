// The status line's glyph atlas, made at build time by cmake/GlyphAtlas.cmake:
//   project1_glyphs FONT CHARACTERS OUTPUT EM_HEIGHT...
// renders every character of CHARACTERS with SDL2_ttf from the font file
// FONT (the cut font compiled into the program), as the text service on
// SDL2_ttf does (platform/sdl/SdlText: the font opened from memory at the em
// height as its point size, normal style and hinting, kerning on, crisp
// rendering through the same platform/sdl/CrispText), and writes the atlas platform/atlas/GlyphAtlas.h
// describes.
//
// SDL2_ttf keeps the pen's moves to itself: they are HarfBuzz's, on a
// FreeType face of the same size with the same load flags, so the tool asks
// HarfBuzz for them as SDL2_ttf does (the glyphs alone and each ordered pair).
// Before writing, it lays out every glyph, every ordered pair and triple, the
// longest texts the status line can show, each pair repeated (so the pen's
// fractions add up) and a sample of other strings from the atlas, and
// compares each whole mask with SDL2_ttf's; any difference fails the build,
// naming the text. A character the font has no glyph for fails it too.

#include <SDL.h>
#include <SDL_ttf.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/atlas/GlyphAtlas.h"
#include "platform/sdl/CrispText.h"

namespace {

using platform::TextMask;
using platform::atlas::Face;
using platform::atlas::Glyph;

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::vector<std::uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Failure("cannot open the font " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw Failure("cannot write " + path);
}

std::string Quoted(char c)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "'%c' (U+%04X)", c, static_cast<unsigned char>(c));
    return buffer;
}

// The font as SdlText opens it: from memory, the em height as the point size
// at SDL2_ttf's 72 dots per inch.
class TtfFont {
public:
    TtfFont(const std::vector<std::uint8_t>& bytes, int emHeight)
    {
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        font_ = rw ? TTF_OpenFontRW(rw, 1, emHeight) : nullptr;
        if (!font_)
            throw Failure("SDL2_ttf cannot open the font at " + std::to_string(emHeight) +
                          " pixels: " + TTF_GetError());
    }
    ~TtfFont() { TTF_CloseFont(font_); }
    TtfFont(const TtfFont&) = delete;
    TtfFont& operator=(const TtfFont&) = delete;
    TTF_Font* Get() const { return font_; }

    // SdlText's mask of the text; false where SDL2_ttf renders nothing.
    bool Render(const std::string& text, TextMask& mask) const
    {
        switch (platform::sdl::RenderCrisp(font_, text, mask)) {
        case platform::sdl::Crisp::Rendered: return true;
        case platform::sdl::Crisp::NotRendered: return false;
        case platform::sdl::Crisp::Unreadable: break;
        }
        throw Failure("SDL2_ttf's crisp surface is not one byte a pixel");
    }

private:
    TTF_Font* font_ = nullptr;
};

// HarfBuzz as SDL2_ttf drives it: a FreeType face at the same size with the
// load flags of normal hinting, left to right, the script left unknown, the
// kern feature on.
class Shaper {
public:
    Shaper(const std::vector<std::uint8_t>& bytes, int emHeight)
    {
        if (FT_Init_FreeType(&library_) != 0)
            throw Failure("FreeType does not start");
        if (FT_New_Memory_Face(library_, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face_) != 0)
            throw Failure("FreeType cannot read the font");
        if (FT_Set_Char_Size(face_, 0, emHeight * 64, 72, 72) != 0)
            throw Failure("FreeType cannot size the font at " + std::to_string(emHeight) + " pixels");
        font_ = hb_ft_font_create(face_, nullptr);
        hb_ft_font_set_load_flags(font_, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL);
    }
    ~Shaper()
    {
        hb_font_destroy(font_);
        FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }
    Shaper(const Shaper&) = delete;
    Shaper& operator=(const Shaper&) = delete;

    struct Placed {
        unsigned Glyph;
        int XAdvance;
    };
    std::vector<Placed> Shape(const std::string& text) const
    {
        hb_buffer_t* buffer = hb_buffer_create();
        hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
        hb_buffer_set_script(buffer, HB_SCRIPT_UNKNOWN);
        hb_buffer_guess_segment_properties(buffer);
        hb_buffer_add_utf8(buffer, text.c_str(), -1, 0, -1);
        hb_feature_t kern{HB_TAG('k', 'e', 'r', 'n'), 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END};
        hb_shape(font_, buffer, &kern, 1);
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
        std::vector<Placed> placed;
        bool plain = true;
        for (unsigned i = 0; i < count; ++i) {
            placed.push_back({infos[i].codepoint, positions[i].x_advance});
            plain = plain && positions[i].x_offset == 0 && positions[i].y_offset == 0 &&
                    positions[i].y_advance == 0;
        }
        hb_buffer_destroy(buffer);
        if (!plain || placed.size() != text.size())
            throw Failure("the font shapes \"" + text +
                          "\" with more than advances and pairs, which the atlas does not hold");
        return placed;
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    hb_font_t* font_ = nullptr;
};

Face MakeFace(const std::vector<std::uint8_t>& bytes, const std::string& characters, int emHeight)
{
    const TtfFont font(bytes, emHeight);
    const Shaper shaper(bytes, emHeight);
    Face face;
    face.EmHeight = emHeight;
    face.CellHeight = TTF_FontHeight(font.Get());
    const int ascent = TTF_FontAscent(font.Get());
    std::vector<unsigned> indices;
    for (char c : characters) {
        if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7E)
            throw Failure("the atlas holds printable ASCII characters only, not " + Quoted(c));
        if (face.Find(c))
            throw Failure("the character " + Quoted(c) + " is asked for twice");
        if (!TTF_GlyphIsProvided32(font.Get(), static_cast<unsigned char>(c)))
            throw Failure("the font has no glyph for " + Quoted(c) +
                          ", which the status line's characters include: cut the font with it");
        Glyph g;
        g.Character = c;
        int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
        if (TTF_GlyphMetrics32(font.Get(), static_cast<unsigned char>(c), &minX, &maxX, &minY, &maxY,
                               &advance) != 0)
            throw Failure("SDL2_ttf has no metrics for " + Quoted(c) + ": " + TTF_GetError());
        g.BoxLeft = minX;
        g.BoxWidth = maxX - minX;
        g.BoxTop = ascent - maxY;
        g.BoxRows = maxY - minY;

        const auto alone = shaper.Shape(std::string(1, c));
        g.Advance = alone[0].XAdvance;
        indices.push_back(alone[0].Glyph);

        // The ink where SDL2_ttf puts it on a line of the glyph alone: the pen
        // at the line's left edge unless the glyph reaches left of it, the
        // cell's top at the top unless the glyph rises above it.
        TextMask mask;
        if (!font.Render(std::string(1, c), mask))
            throw Failure("SDL2_ttf does not render " + Quoted(c) + ": " + TTF_GetError());
        const int penX = std::max(0, -g.BoxLeft);
        const int cellTop = std::max(0, -g.BoxTop);
        int left = mask.Width, right = 0, top = mask.Height, bottom = 0;
        for (int y = 0; y < mask.Height; ++y)
            for (int x = 0; x < mask.Width; ++x)
                if (mask.Coverage[static_cast<std::size_t>(y) * mask.Width + x] != 0) {
                    left = std::min(left, x);
                    right = std::max(right, x + 1);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y + 1);
                }
        if (left < right) {
            g.InkLeft = left - penX;
            g.InkTop = top - cellTop;
            g.InkWidth = right - left;
            g.InkRows = bottom - top;
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x)
                    g.Ink.push_back(mask.Coverage[static_cast<std::size_t>(y) * mask.Width + x] != 0 ? 1 : 0);
        }
        face.Glyphs.push_back(std::move(g));
    }

    for (std::size_t a = 0; a < characters.size(); ++a)
        for (std::size_t b = 0; b < characters.size(); ++b) {
            const std::string pair{characters[a], characters[b]};
            const auto shaped = shaper.Shape(pair);
            if (shaped[0].Glyph != indices[a] || shaped[1].Glyph != indices[b] ||
                shaped[1].XAdvance != face.Glyphs[b].Advance)
                throw Failure("the font shapes \"" + pair +
                              "\" other than by its glyphs and a pair adjustment");
            if (const int adjustment = shaped[0].XAdvance - face.Glyphs[a].Advance; adjustment != 0)
                face.Pairs.push_back({characters[a], characters[b], adjustment});
        }
    return face;
}

std::string Describe(const TextMask& mask)
{
    return std::to_string(mask.Width) + " x " + std::to_string(mask.Height);
}

// The texts every face is proven with: see the file's comment.
std::vector<std::string> ProofTexts(const std::string& characters)
{
    std::vector<std::string> texts;
    for (char a : characters) {
        texts.emplace_back(1, a);
        for (char b : characters) {
            texts.push_back({a, b});
            for (char c : characters)
                texts.push_back({a, b, c});
        }
    }
    // Each ordered pair again and again, so that a fraction of a pixel the
    // pen gains or loses at each (a kerning the atlas missed, or got wrong
    // by a little) adds up to a whole one somewhere.
    for (char a : characters)
        for (char b : characters) {
            std::string repeated;
            for (int i = 0; i < 32; ++i) {
                repeated += a;
                repeated += b;
                if (i >= 2)
                    texts.push_back(repeated);
            }
        }
    // The longest texts the status line shows, where their characters are here.
    for (const std::string& longest : {std::string("fps:-2147483648"), std::string("-2147483648")})
        if (longest.find_first_not_of(characters) == std::string::npos)
            texts.push_back(longest);
    std::mt19937 random(20261217);
    for (int i = 0; i < 2000; ++i) {
        std::string text(1 + random() % 24, ' ');
        for (char& c : text)
            c = characters[random() % characters.size()];
        texts.push_back(text);
    }
    return texts;
}

std::size_t Prove(const Face& face, const std::vector<std::uint8_t>& bytes, const std::string& characters)
{
    const TtfFont font(bytes, face.EmHeight);
    const std::vector<std::string> texts = ProofTexts(characters);
    for (const std::string& text : texts) {
        TextMask expected, composed;
        if (!font.Render(text, expected))
            throw Failure("SDL2_ttf does not render \"" + text + "\": " + TTF_GetError());
        if (platform::atlas::Compose(face, text, composed) != platform::atlas::Composed::Done)
            throw Failure("the atlas does not lay out \"" + text + "\"");
        if (composed.Width != expected.Width || composed.Height != expected.Height ||
            composed.Coverage != expected.Coverage)
            throw Failure("at " + std::to_string(face.EmHeight) + " pixels the atlas draws \"" + text +
                          "\" (" + Describe(composed) + ") other than SDL2_ttf (" + Describe(expected) + ")");
    }
    return texts.size();
}

int Run(int argc, char** argv)
{
    if (argc < 5) {
        std::cerr << "usage: project1_glyphs FONT CHARACTERS OUTPUT EM_HEIGHT...\n";
        return 2;
    }
    const std::string fontPath = argv[1];
    const std::string characters = argv[2];
    const std::string output = argv[3];
    if (characters.empty())
        throw Failure("no characters asked for");
    std::vector<int> heights;
    for (int i = 4; i < argc; ++i) {
        char* end = nullptr;
        const long height = std::strtol(argv[i], &end, 10);
        if (end == argv[i] || *end != '\0' || height < 1 || height > 255)
            throw Failure(std::string("not an em height of 1 to 255 pixels: ") + argv[i]);
        heights.push_back(static_cast<int>(height));
    }
    const std::vector<std::uint8_t> bytes = ReadFile(fontPath);
    if (TTF_Init() != 0)
        throw Failure(std::string("SDL2_ttf does not start: ") + TTF_GetError());

    std::vector<Face> faces;
    for (int height : heights)
        faces.push_back(MakeFace(bytes, characters, height));
    const std::vector<std::uint8_t> atlas = platform::atlas::Write(faces);

    // Proven as the program reads it.
    std::string fault;
    const auto read = platform::atlas::Read(atlas, fault);
    if (!read)
        throw Failure("the atlas just written does not read back: " + fault);
    std::size_t proven = 0;
    for (const Face& face : *read)
        proven += Prove(face, bytes, characters);
    TTF_Quit();

    WriteFile(output, atlas);
    std::cout << "glyph atlas " << output << ": " << atlas.size() << " bytes, " << characters.size()
              << " characters at " << heights.size() << " em height(s), " << proven
              << " texts drawn as SDL2_ttf draws them\n";
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "project1_glyphs: " << e.what() << '\n';
        return 1;
    }
}
