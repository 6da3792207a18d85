/*
 * Expands RGB565 rows into opaque 32-bit texels one row at a time. The texel layout is tested once
 * per row and fixed by the template, so the per-pixel loop carries no layout branch.
 */
#include "platform/sdl/Rgb565.h"

#include <cstddef>

namespace platform::sdl {

namespace {

template <Texel32 Layout>
void WidenRow(const std::uint16_t* in, std::uint32_t* out, int width)
{
    for (int x = 0; x < width; ++x) {
        const std::uint32_t p = in[x];
        const std::uint32_t r5 = p >> 11, g6 = (p >> 5) & 63, b5 = p & 31;
        // Replicating the top bits maps the full range onto the full range: r5=31 gives 248|7=255,
        // and r5=0 gives 0.
        const std::uint32_t r = (r5 << 3) | (r5 >> 2);
        const std::uint32_t g = (g6 << 2) | (g6 >> 4);
        const std::uint32_t b = (b5 << 3) | (b5 >> 2);
        if constexpr (Layout == Texel32::Xrgb)
            out[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        else
            out[x] = 0xFF000000u | (b << 16) | (g << 8) | r;
    }
}

} // namespace

void WidenRgb565(const std::uint16_t* source, int sourcePitch, int width, int height, std::uint32_t* out,
                 int outPitch, Texel32 layout)
{
    for (int y = 0; y < height; ++y) {
        // Pitches count elements, not bytes; ptrdiff_t keeps y*pitch from overflowing int.
        const std::uint16_t* in = source + static_cast<std::ptrdiff_t>(y) * sourcePitch;
        std::uint32_t* to = out + static_cast<std::ptrdiff_t>(y) * outPitch;
        if (layout == Texel32::Xrgb)
            WidenRow<Texel32::Xrgb>(in, to, width);
        else
            WidenRow<Texel32::Xbgr>(in, to, width);
    }
}

} // namespace platform::sdl
