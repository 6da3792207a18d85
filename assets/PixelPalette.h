#pragma once
// The packed form in which the program carries its pictures: the 1.44 MB
// field, a few colours of sand, as a palette of its three-byte units (a
// 24-bit picture's pixels) and one four-bit index a unit, which the page's
// HTTP compression takes further than runs of equal pixels or the pixels
// themselves. Lossless for any bytes; the stored picture comes back exactly.
//
//   the unpacked size, 4 bytes little-endian; the head's length H, 4 bytes
//   little-endian, and the head: the first H bytes as they are. When H is
//   below the size, the rest as units: the palette's length less one
//   (0 ... 15), 1 byte, and its units, 3 bytes each; then each unit's index
//   into it, two to a byte (the first in the low four bits; an odd last
//   one with 0 in the high four). A last unit cut short by the size keeps
//   only its first bytes.
//
// PackPixels chooses the head that makes the form shortest, and keeps the
// whole input as head where its units take more than 16 values (the small
// tank pictures, whose padded rows break the units' alignment, compress best
// so). PackPixels is run at build time by tools/dibstore; UnpackPixels by
// assets::StoredPicture, the first time a picture is asked for.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace assets {

std::vector<std::uint8_t> PackPixels(std::span<const std::uint8_t> bytes);

// The bytes back, or nothing when `packed` is not such a form (cut short, a
// head beyond the size, an index beyond the palette, bytes left over).
std::optional<std::vector<std::uint8_t>> UnpackPixels(std::span<const std::uint8_t> packed);

} // namespace assets
