#pragma once
// Data compiled into the program, so that it reads no file at run time.
// Read by the image list (pictures) and the SDL text service (font).

#include <cstddef>
#include <cstdint>
#include <span>

namespace assets {

// The sans-serif TrueType font of the status line.
std::span<const std::uint8_t> Font();

} // namespace assets
