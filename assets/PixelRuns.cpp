/*
 * Packs bytes into the runs form its header describes, and unpacks that form again. The packer
 * reads the input as three-byte units, pads a short last unit with zeros, and groups each unit
 * with the equal whole units that follow it. The unpacker checks each run's count and unit against
 * the stated size before it writes them, so a malformed form yields nothing instead of a partial
 * picture.
 */
#include "assets/PixelRuns.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace assets {

namespace {
constexpr std::size_t Unit = 3;
// A count needs at most five LEB128 bytes for 32 bits.
constexpr int MaxCountBytes = 5;
} // namespace

std::vector<std::uint8_t> PackPixelRuns(std::span<const std::uint8_t> bytes)
{
    std::vector<std::uint8_t> out;
    const auto size = static_cast<std::uint32_t>(bytes.size());
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
    // A short last unit is padded with zeros. Those bytes are stored, but the unpacker keeps only
    // the part that fits within the size.
    const auto unitAt = [&](std::size_t at) {
        std::array<std::uint8_t, Unit> unit{};
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), std::min(Unit, bytes.size() - at),
                    unit.begin());
        return unit;
    };
    for (std::size_t at = 0; at < bytes.size();) {
        const auto unit = unitAt(at);
        std::uint32_t count = 1;
        std::size_t next = at + Unit;
        // Only whole units extend a run, so a cut last unit always stands alone. For example, 7
        // bytes AAA AAA B pack as a run of 2 and then a run of 1 whose unit is B followed by two
        // zeros.
        while (next + Unit <= bytes.size() && unitAt(next) == unit) {
            ++count;
            next += Unit;
        }
        // LEB128 puts the low seven bits first, so a count of 300 is written as 0xAC 0x02.
        for (; count >= 0x80; count >>= 7)
            out.push_back(static_cast<std::uint8_t>(0x80 | (count & 0x7f)));
        out.push_back(static_cast<std::uint8_t>(count));
        out.insert(out.end(), unit.begin(), unit.end());
        at = next;
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> UnpackPixelRuns(std::span<const std::uint8_t> packed)
{
    if (packed.size() < 4)
        return std::nullopt;
    const std::size_t size =
        packed[0] | (packed[1] << 8) | (packed[2] << 16) | (static_cast<std::size_t>(packed[3]) << 24);
    std::vector<std::uint8_t> out(size);
    std::size_t at = 4, filled = 0;
    while (filled < size) {
        std::uint64_t count = 0;
        int shift = 0;
        for (int i = 0;; ++i) {
            if (at >= packed.size() || i == MaxCountBytes)
                return std::nullopt;
            const std::uint8_t b = packed[at++];
            count |= static_cast<std::uint64_t>(b & 0x7f) << shift;
            shift += 7;
            if (!(b & 0x80))
                break;
        }
        if (count == 0 || at + Unit > packed.size())
            return std::nullopt;
        // Only the very last unit may be cut short.
        const std::size_t left = size - filled;
        // A run may pass the size only by the cut last unit. With 7 bytes left, a count of 3
        // passes and a count of 4 fails.
        if (count * Unit > left + Unit - 1)
            return std::nullopt;
        const std::uint8_t* unit = packed.data() + at;
        at += Unit;
        std::uint8_t* to = out.data() + filled;
        const std::size_t whole = std::min<std::uint64_t>(count, left / Unit);
        for (std::size_t n = 0; n < whole; ++n, to += Unit)
            std::copy_n(unit, Unit, to);
        filled += whole * Unit;
        if (whole < count) { // the cut last unit
            std::copy_n(unit, size - filled, to);
            filled = size;
        }
    }
    if (at != packed.size())
        return std::nullopt;
    return out;
}

} // namespace assets
