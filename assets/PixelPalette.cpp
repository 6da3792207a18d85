#include "assets/PixelPalette.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace assets {

namespace {
constexpr std::size_t Unit = 3;
constexpr std::size_t MaxColours = 16;
// The heads tried: a stored picture's header is 45 bytes.
constexpr std::size_t MaxHead = 96;

using UnitBytes = std::array<std::uint8_t, Unit>;

// The unit at `at` of `bytes`, a cut last one filled with zeros.
UnitBytes UnitAt(std::span<const std::uint8_t> bytes, std::size_t at)
{
    UnitBytes unit{};
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), std::min(Unit, bytes.size() - at),
                unit.begin());
    return unit;
}

// The palette of the units of `rest`, or nothing when they take more than
// MaxColours values.
std::optional<std::vector<UnitBytes>> PaletteOf(std::span<const std::uint8_t> rest)
{
    std::vector<UnitBytes> palette;
    for (std::size_t at = 0; at < rest.size(); at += Unit) {
        const UnitBytes unit = UnitAt(rest, at);
        if (!palette.empty() && palette.back() == unit)
            continue;
        if (std::find(palette.begin(), palette.end(), unit) != palette.end())
            continue;
        if (palette.size() == MaxColours)
            return std::nullopt;
        palette.push_back(unit);
    }
    return palette;
}

void PutSize(std::vector<std::uint8_t>& out, std::size_t size)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
}

std::size_t SizeAt(std::span<const std::uint8_t> packed, std::size_t at)
{
    return packed[at] | (packed[at + 1] << 8) | (packed[at + 2] << 16) |
           (static_cast<std::size_t>(packed[at + 3]) << 24);
}
} // namespace

std::vector<std::uint8_t> PackPixels(std::span<const std::uint8_t> bytes)
{
    const std::size_t size = bytes.size();
    std::size_t head = size, shortest = size;
    std::vector<UnitBytes> palette;
    for (std::size_t h = 0; h < size && h <= MaxHead; ++h) {
        auto tried = PaletteOf(bytes.subspan(h));
        if (!tried)
            continue;
        const std::size_t units = (size - h + Unit - 1) / Unit;
        const std::size_t length = h + 1 + Unit * tried->size() + (units + 1) / 2;
        if (length < shortest) {
            shortest = length;
            head = h;
            palette = std::move(*tried);
        }
    }
    std::vector<std::uint8_t> out;
    PutSize(out, size);
    PutSize(out, head);
    out.insert(out.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(head));
    if (head == size)
        return out;
    out.push_back(static_cast<std::uint8_t>(palette.size() - 1));
    for (const UnitBytes& unit : palette)
        out.insert(out.end(), unit.begin(), unit.end());
    const auto rest = bytes.subspan(head);
    std::size_t n = 0;
    for (std::size_t at = 0; at < rest.size(); at += Unit, ++n) {
        const UnitBytes unit = UnitAt(rest, at);
        const auto index =
            static_cast<std::uint8_t>(std::find(palette.begin(), palette.end(), unit) - palette.begin());
        if (n % 2 == 0)
            out.push_back(index);
        else
            out.back() = static_cast<std::uint8_t>(out.back() | (index << 4));
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> UnpackPixels(std::span<const std::uint8_t> packed)
{
    if (packed.size() < 8)
        return std::nullopt;
    const std::size_t size = SizeAt(packed, 0);
    const std::size_t head = SizeAt(packed, 4);
    if (head > size || packed.size() - 8 < head)
        return std::nullopt;
    // Made by ranges, never byte by byte: a byte each made on its own is a
    // call each in a size-optimised build, and the field is over a million
    // bytes, unpacked before the first picture.
    std::vector<std::uint8_t> out;
    out.reserve(size);
    out.insert(out.end(), packed.data() + 8, packed.data() + 8 + head);
    std::size_t at = 8 + head;
    if (head == size) {
        if (at != packed.size())
            return std::nullopt;
        return out;
    }
    if (at >= packed.size())
        return std::nullopt;
    const std::size_t colours = packed[at++] + std::size_t{1};
    if (colours > MaxColours || packed.size() - at < Unit * colours)
        return std::nullopt;
    const std::uint8_t* palette = packed.data() + at;
    at += Unit * colours;
    const std::size_t units = (size - head + Unit - 1) / Unit;
    if (packed.size() - at != (units + 1) / 2)
        return std::nullopt;
    // An odd last index leaves the high four bits of its byte at 0.
    if (units % 2 == 1 && (packed.back() >> 4) != 0)
        return std::nullopt;
    // The units a run at a time through a small buffer; a cut last unit is
    // cut off at the end.
    std::array<std::uint8_t, Unit * 512> run;
    std::size_t inRun = 0;
    for (std::size_t n = 0; n < units; ++n) {
        const std::size_t index = (packed[at + n / 2] >> (4 * (n % 2))) & 0xf;
        if (index >= colours)
            return std::nullopt;
        std::memcpy(run.data() + inRun, palette + Unit * index, Unit);
        inRun += Unit;
        if (inRun == run.size()) {
            out.insert(out.end(), run.data(), run.data() + inRun);
            inRun = 0;
        }
    }
    out.insert(out.end(), run.data(), run.data() + inRun);
    out.resize(size);
    return out;
}

} // namespace assets
