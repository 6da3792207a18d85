// Build step: turns a 24-bit uncompressed BMP file into the form in which the
// program carries its pictures, and which render/StoredPicture reads back:
//
//   the class name "TDIB" as a length-prefixed string (one byte 4, then the
//   four characters), the 40-byte bitmap info header (resolutions, colours
//   used and important colours 0, the pixel data size filled in), no colour
//   table, then the pixel rows bottom-up, each padded with zeros to 4 bytes.
//
// and, beside it, the packed form the program carries (assets/PixelPalette.h).
//
// Usage: project1_dibstore INPUT.bmp OUTPUT PACKED [INPUT.bmp OUTPUT PACKED ...]
// Run once by assets/pictures.cmake for all the committed pictures (in a cross
// build through the target's emulator: one start of Wine or Node); exits 1
// with a message naming the file when an input is not such a BMP.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "assets/PixelPalette.h"

namespace {

std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    if (at + 4 > b.size())
        throw std::runtime_error("file is cut short");
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at)
{
    if (at + 2 > b.size())
        throw std::runtime_error("file is cut short");
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

std::vector<std::uint8_t> Convert(const std::vector<std::uint8_t>& file)
{
    if (file.size() < 2 || file[0] != 'B' || file[1] != 'M')
        throw std::runtime_error("not a BMP file");
    const std::uint32_t offset = U32(file, 10);
    const std::uint32_t headerSize = U32(file, 14);
    if (headerSize != 40)
        throw std::runtime_error("header size " + std::to_string(headerSize) + ", expected 40");
    const auto width = static_cast<std::int32_t>(U32(file, 18));
    const auto height = static_cast<std::int32_t>(U32(file, 22));
    if (U16(file, 26) != 1 || U16(file, 28) != 24 || U32(file, 30) != 0)
        throw std::runtime_error("not a 24-bit uncompressed bitmap");
    if (width <= 0 || height == 0 || width > 16384 || height > 16384 || height < -16384)
        throw std::runtime_error("bad size");
    const std::size_t rows = height > 0 ? height : -height;
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    if (offset > file.size() || file.size() - offset < stride * rows)
        throw std::runtime_error("pixel data is cut short");

    std::vector<std::uint8_t> out;
    out.push_back(4);
    for (char c : std::string("TDIB"))
        out.push_back(static_cast<std::uint8_t>(c));
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(width));
    Put32(out, static_cast<std::uint32_t>(rows));
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);
    Put32(out, static_cast<std::uint32_t>(stride * rows));
    for (int i = 0; i < 4; ++i)
        Put32(out, 0);
    for (std::size_t r = 0; r < rows; ++r) {
        // Bottom row first; a top-down file (negative height) is turned over.
        const std::size_t from = height > 0 ? r : rows - 1 - r;
        const std::uint8_t* row = file.data() + offset + from * stride;
        out.insert(out.end(), row, row + static_cast<std::size_t>(width) * 3);
        out.insert(out.end(), stride - static_cast<std::size_t>(width) * 3, 0);
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || (argc - 1) % 3 != 0) {
        std::fprintf(stderr, "usage: %s INPUT.bmp OUTPUT PACKED [INPUT.bmp OUTPUT PACKED ...]\n", argv[0]);
        return 2;
    }
    const auto write = [](const char* path, const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            throw std::runtime_error(std::string("cannot write ") + path);
    };
    for (int i = 1; i + 2 < argc; i += 3) {
        try {
            std::ifstream in(argv[i], std::ios::binary);
            if (!in)
                throw std::runtime_error("cannot be opened");
            const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
            const std::vector<std::uint8_t> stored = Convert(file);
            write(argv[i + 1], stored);
            // A row of the picture is its width in units (pixels).
            write(argv[i + 2], assets::PackPixels(stored, U32(file, 18)));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", argv[i], e.what());
            return 1;
        }
    }
    return 0;
}
