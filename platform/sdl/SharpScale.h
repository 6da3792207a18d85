#pragma once
// The scaling of the logical screen onto the real one, in RGB565, for the SDL
// display's present: at a whole-number scale every pixel becomes a block
// (nearest neighbour); otherwise the result is that of enlarging by the next
// whole multiple with nearest neighbour and then reducing linearly, so that
// only the pixels on a block's edge are mixed and the picture stays sharp.
// Made by SdlDisplay whenever the picture's place on the screen changes; its
// Scale runs on every present at a scale other than 1:1.

#include <cstdint>
#include <vector>

namespace platform::sdl {

class SharpScaler {
public:
    // Scales width x height onto outWidth x outHeight (all at least 1).
    SharpScaler(int width, int height, int outWidth, int outHeight);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int OutWidth() const { return static_cast<int>(columnPick_.size()); }
    int OutHeight() const { return static_cast<int>(rows_.size()); }
    // Whether every output pixel is a copy of one source pixel.
    bool Nearest() const { return nearest_; }

    // Both pitches in pixels.
    void Scale(const std::uint16_t* source, int sourcePitch, std::uint16_t* out, int outPitch);

    // One output position along an axis: source index First, and Weight/32 of
    // the next source pixel mixed in (0: none).
    struct Tap {
        int First;
        std::uint32_t Weight;
    };
    static std::vector<Tap> Taps(int size, int outSize);

private:
    // Source row `row` scaled across. Rows are scaled two at a time, an even
    // one with the next, and kept in four slots by row number: a mixed output
    // row's two rows never evict each other, whatever their parity.
    const std::uint16_t* ScaledRow(const std::uint16_t* source, int sourcePitch, int row);

    int width_, height_;
    std::vector<Tap> rows_;
    bool nearest_ = true;
    // Across a row, only the columns on a block's edge need mixing. Those are
    // mixed first, all in a run, into the end of `line_` after the source
    // pixels; every output column then just picks its pixel from there:
    // columnPick_ holds where. Both rows of a pair go through side by side
    // (a pixel of the even row, then the one below it).
    std::vector<std::uint32_t> columnPick_;
    std::vector<std::uint32_t> mixedFirst_;  // the left source pixel of each mixed column
    std::vector<std::uint16_t> mixedWeight_; // the weight of the right one, twice (once per row)
    std::vector<std::uint16_t> line_;
    std::vector<std::uint16_t> pairs_;  // each mixed column's two source pixels in both rows
    std::vector<std::uint16_t> picked_; // the pair of rows scaled, still side by side
    std::vector<std::uint16_t> scaled_[4];
    int scaledRow_[4] = {-1, -1, -1, -1};
};

} // namespace platform::sdl
