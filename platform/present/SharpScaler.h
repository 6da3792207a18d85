#pragma once
// The scaling of the logical screen onto the real one, for the CPU
// presenter: at a whole-number scale every pixel becomes a block (nearest
// neighbour); otherwise the result is that of enlarging by the next whole
// multiple with nearest neighbour and then reducing linearly, so that only
// the pixels on a block's edge are mixed and the picture stays sharp.
//
// Made by SurfaceWriter whenever the picture's size or its rectangle in the
// output changes. On every shown picture it asks Cover for the output
// rectangle each changed source rectangle reaches (a source pixel on a
// block's edge is mixed into its neighbours' output) and ScaleRect for those
// output pixels alone: they come out exactly as a whole Scale gives them
// (Scale itself is for the tests and the benchmarks). The output is RGB565,
// or XRGB8888 with each channel widened as SDL_ConvertPixels widens it
// (WidenRgb565AsSdl).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/present/PixelRect.h"

namespace platform::present {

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

    // The whole picture; both pitches in pixels.
    void Scale(const std::uint16_t* source, int sourcePitch, std::uint16_t* out, int outPitch);

    // The output pixels whose value depends on any source pixel of `changed`
    // (clipped to the picture): after a change inside it, only these differ.
    // Empty when `changed` lies outside the picture.
    PixelRect Cover(const PixelRect& changed) const;

    // The output pixels of outRect (clipped to the output) from the whole
    // source picture, written where a whole Scale writes them: `out` is the
    // output's top left pixel, pitches in pixels. Other pixels are untouched.
    void ScaleRect(const std::uint16_t* source, int sourcePitch, const PixelRect& outRect, std::uint16_t* out,
                   int outPitch);
    // The same in XRGB8888 (the top byte 0xFF, as SDL writes it).
    void ScaleRect(const std::uint16_t* source, int sourcePitch, const PixelRect& outRect, std::uint32_t* out,
                   int outPitch);

    // One output position along an axis: source index First, and Weight/32 of
    // the next source pixel mixed in (0: none).
    struct Tap {
        int First;
        std::uint32_t Weight;
    };
    static std::vector<Tap> Taps(int size, int outSize);

private:
    // What a run of output columns [Out0, Out1) needs: the source columns
    // [Source0, Source1) and the mixed columns [Mixed0, Mixed1) (whole runs
    // of lanes; the extra ones are worked out and never picked).
    struct Span {
        std::size_t Out0, Out1, Source0, Source1, Mixed0, Mixed1;
    };
    Span SpanOf(int out0, int out1) const;
    // Along one axis, which output pixels read a run of source pixels: those
    // from From[first] to To[last] (none when From is past To).
    struct Reach {
        std::vector<int> From, To;
    };
    static Reach ReachOf(const std::vector<Tap>& taps, int size);
    template <class Pixel>
    void ScaleInto(const std::uint16_t* source, int sourcePitch, const PixelRect& outRect, Pixel* out,
                   int outPitch);
    // Source row `row` scaled across, for the span's columns only (the rest
    // of the returned row is stale). Rows are scaled two at a time, an even
    // one with the next, and kept in four slots by row number: a mixed output
    // row's two rows never evict each other, whatever their parity.
    const std::uint16_t* ScaledRow(const std::uint16_t* source, int sourcePitch, int row, const Span& span);

    int width_, height_;
    std::vector<Tap> columns_;
    std::vector<Tap> rows_;
    bool nearest_ = true;
    bool identity_ = false; // 1:1
    Reach across_, down_;
    // Across a row, only the columns on a block's edge need mixing. Those are
    // mixed first, all in a run, into the end of `line_` after the source
    // pixels; every output column then just picks its pixel from there:
    // columnPick_ holds where. Both rows of a pair go through side by side
    // (a pixel of the even row, then the one below it).
    std::vector<std::uint32_t> columnPick_;
    std::vector<std::uint32_t> mixedFirst_;  // the left source pixel of each mixed column
    std::vector<std::uint16_t> mixedWeight_; // the weight of the right one, twice (once per row)
    std::vector<std::uint32_t> mixedBefore_; // per output column (and one past): mixed columns left of it
    std::vector<std::uint16_t> line_;
    std::vector<std::uint16_t> pairs_;  // each mixed column's two source pixels in both rows
    std::vector<std::uint16_t> picked_; // the pair of rows scaled, still side by side
    std::vector<std::uint16_t> scaled_[4];
    int scaledRow_[4] = {-1, -1, -1, -1};
    std::vector<std::uint16_t> mixedRow_; // an output row mixed down, before it is widened
};

} // namespace platform::present
