/*
 * Turns faces of glyphs into the atlas bytes, reads them back, and composes a text's mask from one
 * face. Write and Read move the same fields in the same order. Reader's failure flag is sticky, so
 * Read checks once for a short input and once for leftover bytes. Compose first places each glyph
 * and grows the line's bounds, then allocates the mask and ors each glyph's ink into it.
 */
#include "platform/atlas/GlyphAtlas.h"

#include <algorithm>
#include <stdexcept>

namespace platform::atlas {

namespace {

// The layout of the bytes, little-endian:
//   "P1GA", version, face count
//   per face: em height, cell height, glyph count, pair count (one byte each)
//   per glyph: character (u8), advance (i16), box left, box top (i8), box
//     width, box rows (u8), ink left, ink top (i8), ink width, ink rows (u8),
//     then the ink, one bit a pixel, row by row, the first pixel in the
//     highest bit, the last byte padded with zeros
//   per pair: first, second (u8), adjustment (i16)
constexpr char Magic[4] = {'P', '1', 'G', 'A'};
constexpr std::uint8_t Version = 1;

class Writer {
public:
    void U8(int v, const char* what)
    {
        if (v < 0 || v > 255)
            throw std::invalid_argument(std::string(what) + " does not fit the atlas: " + std::to_string(v));
        bytes_.push_back(static_cast<std::uint8_t>(v));
    }
    void I8(int v, const char* what)
    {
        if (v < -128 || v > 127)
            throw std::invalid_argument(std::string(what) + " does not fit the atlas: " + std::to_string(v));
        // Keeps the two's complement low byte: -3 becomes 0xFD, which Reader::I8 turns back into
        // -3.
        bytes_.push_back(static_cast<std::uint8_t>(v & 0xFF));
    }
    void I16(int v, const char* what)
    {
        if (v < -32768 || v > 32767)
            throw std::invalid_argument(std::string(what) + " does not fit the atlas: " + std::to_string(v));
        // Little-endian, low byte first: -640 is 0xFD80 and goes out as 0x80, then 0xFD.
        bytes_.push_back(static_cast<std::uint8_t>(v & 0xFF));
        bytes_.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    }
    // Packs eight pixels a byte, the first pixel in bit 7, and counts any nonzero pixel as ink;
    // ten pixels give two bytes.
    void Bits(const std::vector<std::uint8_t>& pixels)
    {
        std::uint8_t byte = 0;
        std::size_t i = 0;
        for (; i < pixels.size(); ++i) {
            byte = static_cast<std::uint8_t>(byte | ((pixels[i] ? 1 : 0) << (7 - i % 8)));
            if (i % 8 == 7) {
                bytes_.push_back(byte);
                byte = 0;
            }
        }
        if (i % 8 != 0)
            bytes_.push_back(byte);
    }
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

// Once a read runs short, ok_ stays false and every later read gives 0 or an empty vector, so
// callers read on and check Ok once.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool Ok() const { return ok_; }
    bool AtEnd() const { return at_ == bytes_.size(); }
    int U8()
    {
        if (!Have(1))
            return 0;
        return bytes_[at_++];
    }
    int I8()
    {
        const int v = U8();
        return v >= 128 ? v - 256 : v;
    }
    int I16()
    {
        if (!Have(2))
            return 0;
        // Builds the value low byte first: 0x80, 0xFD give 0xFD80 = 64896, which wraps to -640.
        const int v = bytes_[at_] | (bytes_[at_ + 1] << 8);
        at_ += 2;
        return v >= 32768 ? v - 65536 : v;
    }
    std::vector<std::uint8_t> Bits(std::size_t count)
    {
        std::vector<std::uint8_t> pixels;
        // Needs whole bytes: 10 pixels take (10 + 7) / 8 = 2. A short input gives an empty vector
        // and consumes nothing.
        if (!Have((count + 7) / 8))
            return pixels;
        pixels.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            pixels[i] = (bytes_[at_ + i / 8] >> (7 - i % 8)) & 1;
        at_ += (count + 7) / 8;
        return pixels;
    }

private:
    bool Have(std::size_t n)
    {
        // at_ only moves after a successful Have, so it never passes the size and the subtraction
        // cannot wrap; the flag never returns to true.
        if (bytes_.size() - at_ < n)
            ok_ = false;
        return ok_;
    }
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

// The pen's whole pixel, rounded down (towards minus infinity, as the pen can
// stand left of 0 after a negative adjustment).
int WholePixel(long long pen) { return static_cast<int>(pen >> 6); }

} // namespace

const Glyph* Face::Find(char c) const
{
    for (const Glyph& g : Glyphs)
        if (g.Character == c)
            return &g;
    return nullptr;
}

int Face::Adjustment(char first, char second) const
{
    for (const PairAdjustment& p : Pairs)
        if (p.First == first && p.Second == second)
            return p.Adjustment;
    return 0;
}

// Each count takes one byte, so more than 255 faces, glyphs or pairs throws rather than wrapping.
std::vector<std::uint8_t> Write(const std::vector<Face>& faces)
{
    Writer w;
    for (char c : Magic)
        w.U8(c, "the mark");
    w.U8(Version, "the version");
    w.U8(static_cast<int>(faces.size()), "the number of em heights");
    for (const Face& face : faces) {
        w.U8(face.EmHeight, "an em height");
        w.U8(face.CellHeight, "a cell height");
        w.U8(static_cast<int>(face.Glyphs.size()), "the number of glyphs");
        w.U8(static_cast<int>(face.Pairs.size()), "the number of pair adjustments");
        for (const Glyph& g : face.Glyphs) {
            w.U8(static_cast<unsigned char>(g.Character), "a character");
            w.I16(g.Advance, "an advance");
            w.I8(g.BoxLeft, "a box's left");
            w.I8(g.BoxTop, "a box's top");
            w.U8(g.BoxWidth, "a box's width");
            w.U8(g.BoxRows, "a box's rows");
            w.I8(g.InkLeft, "an ink's left");
            w.I8(g.InkTop, "an ink's top");
            w.U8(g.InkWidth, "an ink's width");
            w.U8(g.InkRows, "an ink's rows");
            // Read takes exactly InkWidth * InkRows bits, so an Ink of another size would shift
            // every later field.
            if (g.Ink.size() != static_cast<std::size_t>(g.InkWidth) * g.InkRows)
                throw std::invalid_argument(std::string("the ink of '") + g.Character +
                                            "' is not its box's size");
            w.Bits(g.Ink);
        }
        for (const PairAdjustment& p : face.Pairs) {
            w.U8(static_cast<unsigned char>(p.First), "a pair's first character");
            w.U8(static_cast<unsigned char>(p.Second), "a pair's second character");
            w.I16(p.Adjustment, "a pair adjustment");
        }
    }
    return w.Take();
}

std::optional<std::vector<Face>> Read(std::span<const std::uint8_t> bytes, std::string& fault)
{
    Reader r(bytes);
    for (char c : Magic)
        if (r.U8() != static_cast<unsigned char>(c) || !r.Ok()) {
            fault = "not a glyph atlas (its mark is missing)";
            return std::nullopt;
        }
    // An input that ends right after the mark reads as version 0 and is reported as that version.
    if (const int version = r.U8(); version != Version) {
        fault = "a glyph atlas of version " + std::to_string(version) + ", not " + std::to_string(Version);
        return std::nullopt;
    }
    // Counts come from single bytes, so at most 255 are allocated; after a short read they become
    // 0.
    std::vector<Face> faces(static_cast<std::size_t>(r.U8()));
    for (Face& face : faces) {
        face.EmHeight = r.U8();
        face.CellHeight = r.U8();
        face.Glyphs.resize(static_cast<std::size_t>(r.U8()));
        face.Pairs.resize(static_cast<std::size_t>(r.U8()));
        for (Glyph& g : face.Glyphs) {
            g.Character = static_cast<char>(r.U8());
            g.Advance = r.I16();
            g.BoxLeft = r.I8();
            g.BoxTop = r.I8();
            g.BoxWidth = r.U8();
            g.BoxRows = r.U8();
            g.InkLeft = r.I8();
            g.InkTop = r.I8();
            g.InkWidth = r.U8();
            g.InkRows = r.U8();
            g.Ink = r.Bits(static_cast<std::size_t>(g.InkWidth) * g.InkRows);
        }
        for (PairAdjustment& p : face.Pairs) {
            p.First = static_cast<char>(r.U8());
            p.Second = static_cast<char>(r.U8());
            p.Adjustment = r.I16();
        }
    }
    if (!r.Ok()) {
        fault = "the glyph atlas ends early";
        return std::nullopt;
    }
    if (!r.AtEnd()) {
        fault = "the glyph atlas has bytes after its last face";
        return std::nullopt;
    }
    return faces;
}

Composed Compose(const Face& face, const std::string& text, TextMask& mask)
{
    struct Placed {
        const Glyph* G;
        int X;
    };
    std::vector<Placed> placed;
    placed.reserve(text.size());
    // The pen stays in 1/64 pixel; only a glyph's placement rounds it, so fractions add up instead
    // of being lost at each glyph.
    long long pen = 0;
    // Bounds start from the cell at the origin, so the line is at least one cell high.
    int minX = 0, maxX = 0, minY = 0, maxY = face.CellHeight;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Glyph* g = face.Find(text[i]);
        if (g == nullptr)
            return Composed::UnknownCharacter;
        // The arithmetic shift floors: a pen of 448 gives 7, a pen of -10 gives -1.
        const int x = WholePixel(pen);
        placed.push_back({g, x});
        minX = std::min(minX, x + g->BoxLeft);
        maxX = std::max(maxX, x + g->BoxLeft + g->BoxWidth);
        minY = std::min(minY, g->BoxTop);
        maxY = std::max(maxY, g->BoxTop + g->BoxRows);
        pen += g->Advance;
        // The adjustment pairs this glyph with the next one, so none is added after the last
        // glyph.
        if (i + 1 < text.size())
            pen += face.Adjustment(text[i], text[i + 1]);
    }
    // The pen's end widens the line past the last box: an advance of 448 (7 pixels) with a box 6
    // wide gives width 7.
    maxX = std::max(maxX, WholePixel(pen));
    // Returns before the mask is touched; an empty text ends here too.
    if (maxX == minX)
        return Composed::EmptyLine;

    // Shifting by minX and minY puts the lowest box edges at column and row 0: a box left of -1
    // shifts every glyph one column right.
    mask.Width = maxX - minX;
    mask.Height = maxY - minY;
    mask.Coverage.assign(static_cast<std::size_t>(mask.Width) * mask.Height, 0);
    for (const Placed& p : placed) {
        const Glyph& g = *p.G;
        const int left = p.X + g.InkLeft - minX;
        const int top = g.InkTop - minY;
        for (int row = 0; row < g.InkRows; ++row) {
            const int y = top + row;
            if (y < 0 || y >= mask.Height)
                continue;
            for (int col = 0; col < g.InkWidth; ++col) {
                const int x = left + col;
                if (x >= 0 && x < mask.Width && g.Ink[static_cast<std::size_t>(row) * g.InkWidth + col] != 0)
                    mask.Coverage[static_cast<std::size_t>(y) * mask.Width + x] = 255;
            }
        }
    }
    return Composed::Done;
}

} // namespace platform::atlas
