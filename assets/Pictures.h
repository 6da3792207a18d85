#pragma once
// The seven built-in pictures in their stored form (class name, bitmap header,
// pixel rows; render/StoredPicture reads it). Read by LoadForm1Images when
// the form makes its image list, and by the tests. They are compiled in
// packed (assets/PixelPalette.h) and unpacked the first time each is asked for;
// the bytes stay for the program's run. A picture whose packed form cannot be
// read is empty (which the reader refuses with its reason).

#include <cstdint>
#include <span>

namespace assets {

enum class Picture { t1, t2, t3, t4, t5, t6, back };

std::span<const std::uint8_t> StoredPicture(Picture picture);

} // namespace assets
