/*
 * Parses the stored TDIB form into an unpadded, top-row-first array of 24-bit pixels, refusing
 * anything else. Reader walks the byte span with a cursor and throws EInvalidGraphic, naming the
 * offset, whenever a read would pass the end, so each field read is bounds-checked. ReadStored
 * reads the class name and the bitmap info header in order, checks each field against the one
 * layout it accepts, derives the padded row stride, checks the declared data size and the bytes
 * left against it, then copies the rows out, reversing bottom-up ones.
 */
#include "render/StoredPicture.h"

#include <algorithm>
#include <string>

namespace {

// Pictures larger than this on either side are taken for damaged data.
constexpr std::int64_t MaxSide = 16384;

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}

    // at_ only grows through Take after its check, so this never underflows.
    std::size_t Left() const { return data_.size() - at_; }
    std::span<const std::uint8_t> Take(std::size_t n)
    {
        // Comparing n with what is left, not at_ + n with the size, keeps a huge n from wrapping
        // around.
        if (n > Left())
            throw EInvalidGraphic("Picture data is cut short: " + std::to_string(n) +
                                  " more bytes needed at offset " + std::to_string(at_) + ", " +
                                  std::to_string(Left()) + " left");
        const std::span<const std::uint8_t> part = data_.subspan(at_, n);
        at_ += n;
        return part;
    }
    std::uint32_t U32()
    {
        const auto b = Take(4);
        // Little-endian: bytes 01 02 03 04 give 0x04030201. The top byte is widened first, since a
        // promoted byte of 128 or more shifted left by 24 would overflow int.
        return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    }
    // The same four bytes read as two's complement, so FF FF FF FF gives -1, the form a top-down
    // height takes.
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    std::uint16_t U16()
    {
        const auto b = Take(2);
        return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
    }

private:
    std::span<const std::uint8_t> data_;
    std::size_t at_ = 0;
};

} // namespace

TDIB TDIB::ReadStored(std::span<const std::uint8_t> data)
{
    Reader in(data);
    // The length is one byte, so at most 255 bytes are taken before the comparison.
    const std::uint8_t nameLength = in.Take(1)[0];
    const auto nameBytes = in.Take(nameLength);
    const std::string name(nameBytes.begin(), nameBytes.end());
    if (name != "TDIB")
        throw EInvalidGraphic("Picture class '" + name + "' is not TDIB");

    const std::uint32_t headerSize = in.U32();
    if (headerSize != 40)
        throw EInvalidGraphic("Bitmap header size " + std::to_string(headerSize) + " is not 40");
    const std::int32_t width = in.I32();
    const std::int32_t height = in.I32();
    const std::uint16_t planes = in.U16();
    const std::uint16_t bitCount = in.U16();
    const std::uint32_t compression = in.U32();
    const std::uint32_t sizeImage = in.U32();
    in.U32(); // horizontal resolution
    in.U32(); // vertical resolution
    const std::uint32_t colorsUsed = in.U32();
    in.U32(); // important colours

    if (planes != 1)
        throw EInvalidGraphic("Bitmap has " + std::to_string(planes) + " planes, not 1");
    if (bitCount != 24)
        throw EInvalidGraphic("Bitmap bit depth " + std::to_string(bitCount) + " is not 24");
    if (compression != 0)
        throw EInvalidGraphic("Bitmap compression " + std::to_string(compression) +
                              " is not supported, only uncompressed rows");
    if (colorsUsed != 0)
        throw EInvalidGraphic("Bitmap has a colour table of " + std::to_string(colorsUsed) +
                              " entries, none expected");
    if (width <= 0)
        throw EInvalidGraphic("Bitmap width " + std::to_string(width) + " is not positive");
    if (height == 0)
        throw EInvalidGraphic("Bitmap height is 0");
    // Widened before negating, as negating the lowest 32-bit value would overflow; a height of -3
    // gives 3 rows stored top-down.
    const std::int64_t rows = height > 0 ? std::int64_t{height} : -std::int64_t{height};
    // The cap keeps a stride at most 49152 bytes and the whole data at most 805306368, so the
    // 64-bit sums and the later size_t and int casts keep their values.
    if (width > MaxSide || rows > MaxSide)
        throw EInvalidGraphic("Bitmap of " + std::to_string(width) + " x " + std::to_string(rows) +
                              " pixels is too large");

    const std::int64_t rowBytes = std::int64_t{width} * 3;
    // Rounds up to a multiple of 4: width 5 gives 15 bytes and a stride of 16, so 3 rows expect
    // 48.
    const std::int64_t stride = (rowBytes + 3) & ~std::int64_t{3};
    const std::int64_t expected = stride * rows;
    // The size must equal the derived one exactly; a stored 0 is refused as well.
    if (sizeImage != expected)
        throw EInvalidGraphic("Bitmap data size " + std::to_string(sizeImage) + " does not match " +
                              std::to_string(rows) + " rows of " + std::to_string(stride) + " bytes");
    // Surplus bytes after the rows are refused here; too few reach Take below, which throws the
    // cut-short message.
    if (in.Left() > static_cast<std::uint64_t>(expected))
        throw EInvalidGraphic("Bitmap rows do not match their length: " + std::to_string(in.Left()) +
                              " bytes of rows, " + std::to_string(expected) + " expected");
    const auto stored = in.Take(static_cast<std::size_t>(expected));

    TDIB dib;
    dib.width_ = width;
    dib.height_ = static_cast<int>(rows);
    // Row by row as ranges, not byte by byte (a call each in a size-optimised
    // build: the field is over a million bytes, read before the first
    // picture).
    dib.pixels_.reserve(static_cast<std::size_t>(rowBytes * rows));
    for (std::int64_t r = 0; r < rows; ++r) {
        // Positive heights store the bottom row first.
        const std::int64_t from = height > 0 ? rows - 1 - r : r;
        const std::uint8_t* src = stored.data() + from * stride;
        // Only rowBytes of each stride are copied, dropping the padding, which Row's y * width * 3
        // indexing relies on.
        dib.pixels_.insert(dib.pixels_.end(), src, src + rowBytes);
    }
    return dib;
}
