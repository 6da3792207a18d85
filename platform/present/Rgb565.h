#pragma once
// The two ways the presenters widen the 16-bit picture to 32-bit pixels.
// They round differently, each for the place its result goes:
// - WidenRgb565AsSdl rounds as SDL_ConvertPixels does, so that the CPU
//   presenter's XRGB8888 window surface holds what SDL itself would have
//   written there; SharpScaler::ScaleRect calls it for every row it writes.
// - WidenRgb565RepeatingBits repeats each channel's top bits, so that a GL
//   renderer's read-back narrows to the very same RGB565 pixel; the GPU
//   presenter calls it for each changed rectangle, straight into the locked
//   streaming texture, in the texel order the renderer holds natively (so
//   SDL converts nothing behind our back).

#include <cstddef>
#include <cstdint>

namespace platform::present {

// n pixels: red and blue v*255/31 rounded down, green as SDL 2's own table
// (4v, plus one from 24 and two from 48: 63 becomes 254), the top byte 0xFF.
void WidenRgb565AsSdl(const std::uint16_t* in, std::uint32_t* out, std::size_t n);

// Where red and blue go in a 32-bit texel.
enum class TexelOrder {
    Xrgb, // red in bits 16-23, blue in 0-7 (SDL's RGB888 and ARGB8888)
    Xbgr, // red in bits 0-7, blue in 16-23 (SDL's BGR888 and ABGR8888)
};

// A width x height rectangle, pitches in pixels: each channel's top bits
// repeated below it (31 becomes 255), the top byte of every texel 0xFF.
void WidenRgb565RepeatingBits(const std::uint16_t* source, int sourcePitch, int width, int height,
                              std::uint32_t* out, int outPitch, TexelOrder order);

} // namespace platform::present
