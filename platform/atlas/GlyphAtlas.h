#pragma once
// The status line's glyphs, rendered once at build time, and the line laid
// out from them: what the text service on SDL2_ttf computes for every
// string, kept as data.
//
// tools/glyphs (the host tool run by cmake/GlyphAtlas.cmake) renders each
// character of the set with SDL2_ttf, crisp, from the font compiled into the
// program, writes a Face per em height with Write, and proves with Compose
// that every glyph, every ordered pair and every triple, the longest texts
// and a sample of others come out as SDL2_ttf renders them, or fails the
// build. AtlasText reads the atlas with Read and calls Compose for each text.
//
// How SDL2_ttf lays a line out, which Compose repeats: a pen starts at 0 and
// moves, in 1/64 pixel, by each glyph's advance plus the pair adjustment
// (kerning) of that glyph and the next; a glyph's bitmap is placed at the
// pen's whole pixel (rounded down) plus its bitmap's own offset. The line is
// one cell high (ascent plus descent) unless a glyph's box reaches beyond
// it, and as wide as the union of the glyphs' boxes and the pen's end; the
// bitmaps are or-ed together. So a string's mask depends on its glyphs'
// boxes and bitmaps, on each adjacent pair, and on the pen's running sum.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace platform::atlas {

// One character's glyph at one em height.
struct Glyph {
    char Character = 0;
    // The pen's move after the glyph, in 1/64 pixel, before any pair
    // adjustment.
    int Advance = 0;
    // The glyph's box as SDL2_ttf measures the line with it: from the pen's
    // whole pixel, and from the cell's top row.
    int BoxLeft = 0;
    int BoxTop = 0;
    int BoxWidth = 0;
    int BoxRows = 0;
    // Its ink, one byte a pixel (0 or 1), row by row, with its top-left
    // corner from the pen's whole pixel and the cell's top row.
    int InkLeft = 0;
    int InkTop = 0;
    int InkWidth = 0;
    int InkRows = 0;
    std::vector<std::uint8_t> Ink;
};

// The pen's extra move, in 1/64 pixel, between two characters; pairs
// without one move by the first glyph's advance alone.
struct PairAdjustment {
    char First = 0;
    char Second = 0;
    int Adjustment = 0;
};

// Every glyph of the set at one em height.
struct Face {
    int EmHeight = 0;
    // Ascent plus descent: the height of a line whose glyphs stay inside it,
    // and of an empty text's mask.
    int CellHeight = 0;
    std::vector<Glyph> Glyphs;
    std::vector<PairAdjustment> Pairs;

    const Glyph* Find(char c) const;
    int Adjustment(char first, char second) const;
};

// The atlas as compiled in: its faces, in one small block of bytes.
std::vector<std::uint8_t> Write(const std::vector<Face>& faces);
// Reads what Write wrote; on bad bytes, nullopt with fault saying what is
// wrong.
std::optional<std::vector<Face>> Read(std::span<const std::uint8_t> bytes, std::string& fault);

enum class Composed { Done, EmptyLine, UnknownCharacter };

// Lays text out from the face into mask (one byte a pixel, 255 ink, 0
// ground), as SDL2_ttf renders it crisp. EmptyLine: the text is empty or has
// no width, which SDL2_ttf renders as nothing (mask is then left alone);
// UnknownCharacter: the text holds a character without a glyph here.
Composed Compose(const Face& face, const std::string& text, TextMask& mask);

} // namespace platform::atlas
