#pragma once
// 24-bit colours to the display's 16-bit pixels (RGB565: red in the top five
// bits, green in the middle six, blue in the low five), keeping the top bits
// of each channel. One rule for pictures and key colours, so that a picture's
// white and the key made from clWhite are the same value. Used by the image
// items' rebuild.

#include <cstdint>

#include "base/Classes.h"
#include "render/DirectDrawSurface.h"
#include "render/StoredPicture.h"

namespace render {

// Always inlined: the page's build, made for size, would call it for each
// pixel of a picture.
[[gnu::always_inline]] constexpr std::uint16_t Rgb565(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return static_cast<std::uint16_t>(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
}

// A colour given as $00BBGGRR; the top byte is not looked at.
constexpr std::uint16_t ColorToRgb565(TColor color)
{
    return Rgb565(static_cast<std::uint8_t>(color), static_cast<std::uint8_t>(color >> 8),
                  static_cast<std::uint8_t>(color >> 16));
}

// The 16-bit pixel value of a TColor, by the pictures' conversion. System
// colours (top byte $FF) resolve to their usual values first. Used by the
// canvas for its brush and font.
std::uint16_t ColorToPixel(TColor color);

// Copies picture unscaled into the top-left corner of dest, each pixel
// converted; what does not fit in dest is left out.
void CopyConverted(const TDIB& picture, TDirectDrawSurface& dest);

} // namespace render
