#pragma once
// Where a new picture differs from the one shown last, as a few coarse
// rectangles, so that a presenter scales and sends only those. The finder
// keeps its own copy of the last picture (updating only the parts that
// changed); a caller just hands in every picture it shows.
//
// The picture is cut into cells of TileWidth x BandHeight pixels. Rows that
// are equal are skipped with one comparison each; in a row that differs, the
// tiles that differ mark their cell. The marked cells of a band make runs,
// and runs that overlap or touch are merged into rectangles. More than
// MaxRects rectangles are merged further, the pair that adds least area
// first; a picture with changes everywhere comes out as one rectangle.
//
// Made by the SDL display for its logical screen size (anew with every
// screen); Find runs on every shown picture. Whether a show may bring only
// these rectangles up to date is not the finder's to say but the display's
// Repaint's (Repaint.h): the finder only compares pictures.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/present/PixelRect.h"

namespace platform::present {

class ChangeFinder {
public:
    static constexpr int TileWidth = 16; // pixels: 32 bytes of a row
    static constexpr int BandHeight = 8; // rows
    static constexpr std::size_t MaxRects = 8;

    // For pictures of width x height (each at least 1).
    ChangeFinder(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Compares picture (Width x Height, pitch in pixels) with the one kept,
    // keeps it, and gives the rectangles that hold every changed pixel: none
    // when nothing changed, the whole picture when nothing was kept. The
    // rectangles lie inside the picture and do not overlap; valid until the
    // next call. No picture (or a pitch shorter than a row) changes nothing
    // and gives none.
    const std::vector<PixelRect>& Find(const std::uint16_t* picture, int pitch);

private:
    // A rectangle in cells, half-open.
    struct Cells {
        int X0, Y0, X1, Y1;
        long long Area() const { return static_cast<long long>(X1 - X0) * (Y1 - Y0); }
    };
    void Merge();
    void Report();

    int width_, height_;
    int columns_, bands_; // cells across and down
    bool known_ = false;
    // Made by one fill of its bytes (a vector made at its size sets each
    // pixel by a call in the size-optimised page build).
    std::unique_ptr<std::uint16_t[]> kept_;
    std::vector<std::uint8_t> marked_; // bands_ x columns_
    std::vector<Cells> cells_;
    std::vector<PixelRect> rects_;
};

} // namespace platform::present
