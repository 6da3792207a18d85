#pragma once
// The 16-bit picture widened to the 32-bit texel a GL renderer holds natively,
// so that SDL converts nothing behind our back. The GPU presenter calls it
// once per frame, straight into the locked streaming texture. Each channel is
// widened by repeating its top bits, so reading back and narrowing again
// gives the very same RGB565 pixel.

#include <cstdint>

namespace platform::sdl {

enum class Texel32 {
    Xrgb, // red in bits 16-23, blue in 0-7 (SDL's RGB888 and ARGB8888)
    Xbgr, // red in bits 0-7, blue in 16-23 (SDL's BGR888 and ABGR8888)
};

// Pitches in pixels. The top byte of every texel is 0xFF (opaque alpha).
void WidenRgb565(const std::uint16_t* source, int sourcePitch, int width, int height, std::uint32_t* out,
                 int outPitch, Texel32 layout);

} // namespace platform::sdl
