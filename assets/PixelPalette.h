#pragma once
// The packed form in which the program carries its pictures: the 1.44 MB
// field, a few colours of sand, as a palette of its three-byte units (a
// 24-bit picture's pixels) and each unit's index into it, coded by a range
// coder whose odds for a pixel come from the four pixels around it already
// known (left, above left, above, above right). The field's specks lie in
// tufts and pebbles, so its neighbours say most of each pixel: it takes
// 20 KB so, where four-bit indices took 36 KB even after the page's HTTP
// compression (which cannot take the coded form further). Lossless for any
// bytes; the stored picture comes back exactly.
//
//   the unpacked size, 4 bytes little-endian; the head's length H, 4 bytes
//   little-endian, and the head: the first H bytes as they are. When H is
//   below the size, the rest as units: the palette's length less one
//   (0 ... 7), 1 byte, and its units, 3 bytes each; the row's length in
//   units (at least 1), 4 bytes little-endian; then the units' indices,
//   range-coded to the form's last byte. A last unit cut
//   short by the size keeps only its first bytes.
//
// PackPixels tries, for each of the three alignments of the units, the
// shortest head that leaves at most 8 colours behind, keeps the shortest
// form, and keeps the whole input as head where its units take more than 8
// values in every alignment (the small
// tank pictures, whose padded rows break the units' alignment, compress best
// so). `rowUnits` is the picture's row in units: it only steers the odds,
// any value packs losslessly. PackPixels is run at build time by
// tools/dibstore; UnpackPixels by assets::StoredPicture, the first time a
// picture is asked for.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace assets {

std::vector<std::uint8_t> PackPixels(std::span<const std::uint8_t> bytes, std::size_t rowUnits);

// Unpacked bytes: made at their size with no pass over them before the
// unpacking writes each one (a vector made at its size sets each byte by a
// call in the size-optimised page build, and the page's first picture waits
// for the field's 1.4 MB).
class UnpackedBytes {
public:
    explicit UnpackedBytes(std::size_t size) : bytes_(new std::uint8_t[size]), size_(size) {}
    std::uint8_t* data() { return bytes_.get(); }
    const std::uint8_t* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }
    const std::uint8_t* begin() const { return bytes_.get(); }
    const std::uint8_t* end() const { return bytes_.get() + size_; }
    operator std::span<const std::uint8_t>() const { return {bytes_.get(), size_}; }

private:
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::size_t size_;
};

// The bytes back, or nothing when `packed` is not such a form (cut short, a
// head beyond the size, a row of no units, an index beyond the palette,
// bytes left over).
std::optional<UnpackedBytes> UnpackPixels(std::span<const std::uint8_t> packed);

} // namespace assets
