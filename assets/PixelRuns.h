#pragma once
// The packed form in which the program carries its pictures: runs of equal
// three-byte units (a 24-bit picture's pixels), so that the 1.4 MB field,
// mostly one colour of sand, takes 0.2 MB in the program (and the web page's
// .wasm). Lossless for any bytes; the stored picture comes back exactly.
//
//   the unpacked size, 4 bytes little-endian; then, until that size is
//   reached, runs: the count of units (at least 1) as an unsigned LEB128
//   number, then the unit's 3 bytes. A last unit cut short by the size
//   keeps only its first bytes.
//
// PackPixelRuns is run at build time by tools/dibstore; UnpackPixelRuns by
// assets::StoredPicture, the first time a picture is asked for.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace assets {

std::vector<std::uint8_t> PackPixelRuns(std::span<const std::uint8_t> bytes);

// The bytes back, or nothing when `packed` is not such a form (cut short, a
// count of 0 or beyond the size, bytes left over).
std::optional<std::vector<std::uint8_t>> UnpackPixelRuns(std::span<const std::uint8_t> packed);

} // namespace assets
