#pragma once
// Data compiled into the program, so that it reads no file at run time.
// Read by the image list (pictures), the SDL text service (font) and the SDL
// window when it is made (icon).

#include <cstddef>
#include <cstdint>
#include <span>

namespace assets {

// The sans-serif TrueType font of the status line.
std::span<const std::uint8_t> Font();

// The program's icon, 128 x 128, as a BMP file with 32 bits per pixel (the
// fourth byte is alpha): the tank of the first frame on a clear ground.
std::span<const std::uint8_t> WindowIcon();

} // namespace assets
