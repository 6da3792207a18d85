#include "assets/PixelPalette.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>

namespace assets {

namespace {
constexpr std::size_t Unit = 3;
constexpr std::size_t MaxColours = 8;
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

// Orders `palette` from the colour most units of `rest` take down.
void MostFrequentFirst(std::vector<UnitBytes>& palette, std::span<const std::uint8_t> rest)
{
    std::array<std::size_t, MaxColours> count{};
    for (std::size_t at = 0; at < rest.size(); at += Unit)
        ++count[static_cast<std::size_t>(std::find(palette.begin(), palette.end(), UnitAt(rest, at)) -
                                         palette.begin())];
    std::vector<std::pair<std::size_t, UnitBytes>> ranked;
    for (std::size_t i = 0; i < palette.size(); ++i)
        ranked.emplace_back(count[i], palette[i]);
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t i = 0; i < palette.size(); ++i)
        palette[i] = ranked[i].second;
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

// A unit's index k is coded as the answers to "is it 0?", "is it 1?", ...
// up to "is it k?" (no question for the palette's last colour): the palette
// runs from the most frequent colour down, so most units take one answer.
// The odds of an answer are those of yes, in 1/4096ths, from how often each
// answer came before to the same question with the same four neighbours:
// the packer and the unpacker keep the same counts, so they see the same
// odds at every question.
constexpr std::uint32_t OddsBits = 12;
constexpr std::uint32_t CountLimit = 1023;

class Odds {
public:
    explicit Odds(std::size_t rowUnits)
        : row_(rowUnits), counts_(2 * MaxColours * MaxColours * MaxColours * MaxColours * MaxColours)
    {
    }

    // Takes the neighbours of unit n from the indices of the units before
    // it; called for n = 0, 1, 2, ... in turn. (Raw pointers and forced
    // inlining here and in the decoder: the page's build, made for size,
    // calls rather than inlines even a vector's operator[], and the field's
    // unpacking took four times as long so, 40 ms against 9 in Node.)
    [[gnu::always_inline]] void Place(const std::uint8_t* indices, std::size_t n)
    {
        const bool above = n >= row_;
        const std::size_t left = column_ > 0 ? indices[n - 1] : 0;
        const std::size_t up = above ? indices[n - row_] : 0;
        const std::size_t upLeft = above && column_ > 0 ? indices[n - row_ - 1] : 0;
        const std::size_t upRight = above && column_ + 1 < row_ ? indices[n - row_ + 1] : 0;
        here_ = counts_.data() +
                2 * ((((left * MaxColours + up) * MaxColours + upLeft) * MaxColours + upRight) * MaxColours);
        if (++column_ == row_)
            column_ = 0;
    }

    // The odds of yes (0) to question k.
    [[gnu::always_inline]] std::uint32_t Zero(std::size_t k) const
    {
        const std::uint32_t zeros = here_[2 * k], ones = here_[2 * k + 1];
        // Within 2 ... 4094, as no two counts add up to more than CountLimit.
        return ((2 * zeros + 1) << OddsBits) / (2 * (zeros + ones) + 2);
    }

    [[gnu::always_inline]] void Saw(std::size_t k, unsigned answer)
    {
        std::uint16_t* count = here_ + 2 * k;
        ++count[answer];
        if (count[0] + count[1] > CountLimit) {
            count[0] = static_cast<std::uint16_t>((count[0] + 1) / 2);
            count[1] = static_cast<std::uint16_t>((count[1] + 1) / 2);
        }
    }

private:
    std::size_t row_;
    std::size_t column_ = 0;
    // How often each answer came, for every neighbourhood and question.
    std::vector<std::uint16_t> counts_;
    std::uint16_t* here_ = nullptr;
};

// A range coder of 32 bits: each decision narrows the range by its odds,
// whole bytes leave at its top. The first byte written is always 0.
constexpr std::uint32_t Top = 1u << 24;

class Encoder {
public:
    explicit Encoder(std::vector<std::uint8_t>& out) : out_(out) {}

    void Code(std::uint32_t zero, unsigned bit)
    {
        const std::uint32_t bound = (range_ >> OddsBits) * zero;
        if (bit == 0) {
            range_ = bound;
        } else {
            low_ += bound;
            range_ -= bound;
        }
        while (range_ < Top) {
            range_ <<= 8;
            ShiftLow();
        }
    }

    void Finish()
    {
        for (int i = 0; i < 5; ++i)
            ShiftLow();
    }

private:
    // Writes the byte at the top of low_, once a carry can no longer change
    // it (a run of 0xff waits in pending_ for the carry).
    void ShiftLow()
    {
        if (static_cast<std::uint32_t>(low_) < 0xff000000u || (low_ >> 32) != 0) {
            const auto carry = static_cast<std::uint8_t>(low_ >> 32);
            std::uint8_t byte = cache_;
            do {
                out_.push_back(static_cast<std::uint8_t>(byte + carry));
                byte = 0xff;
            } while (--pending_ != 0);
            cache_ = static_cast<std::uint8_t>(low_ >> 24);
        }
        ++pending_;
        low_ = (low_ & 0x00ffffffu) << 8;
    }

    std::vector<std::uint8_t>& out_;
    std::uint64_t low_ = 0;
    std::uint32_t range_ = 0xffffffffu;
    std::uint8_t cache_ = 0;
    std::size_t pending_ = 1;
};

class Decoder {
public:
    // Reads the coded bytes from `at` to the end of `in`.
    Decoder(std::span<const std::uint8_t> in, std::size_t at) : in_(in), at_(at)
    {
        bad_ = Next() != 0;
        for (int i = 0; i < 4; ++i)
            code_ = (code_ << 8) | Next();
    }

    [[gnu::always_inline]] unsigned Code(std::uint32_t zero)
    {
        const std::uint32_t bound = (range_ >> OddsBits) * zero;
        unsigned bit = 0;
        if (code_ < bound) {
            range_ = bound;
        } else {
            code_ -= bound;
            range_ -= bound;
            bit = 1;
        }
        while (range_ < Top) {
            range_ <<= 8;
            code_ = (code_ << 8) | Next();
        }
        return bit;
    }

    // Whether the bytes were exactly those of a coded form; and whether
    // they already cannot be (one was read beyond the last, or the first
    // was not 0).
    bool Whole() const { return !bad_ && at_ == in_.size(); }
    bool Bad() const { return bad_; }

private:
    [[gnu::always_inline]] std::uint32_t Next()
    {
        if (at_ == in_.size()) {
            bad_ = true;
            return 0;
        }
        return in_[at_++];
    }

    std::span<const std::uint8_t> in_;
    std::size_t at_;
    std::uint32_t range_ = 0xffffffffu;
    std::uint32_t code_ = 0;
    bool bad_ = false;
};

// The coded units [from, to): each one's index into `indices`, and its bytes
// into `out` (which starts at unit 0) when it is one of the first `whole`
// units; false once the coded bytes cannot be a coded form. Called a row at
// a time and never inlined: a browser first runs the program's code as
// compiled in a hurry and puts its optimised compile in place only at a
// function's next call, so the field's 600 rows run optimised after the
// first few, where one call for the whole field would run as it started.
[[gnu::noinline]] bool DecodeUnits(Odds& odds, Decoder& coder, std::uint8_t* indices, std::size_t from,
                                   std::size_t to, const std::uint8_t* palette, std::size_t colours,
                                   std::uint8_t* out, std::size_t whole)
{
    for (std::size_t n = from; n < to; ++n) {
        odds.Place(indices, n);
        std::size_t index = 0;
        while (index + 1 < colours) {
            const unsigned no = coder.Code(odds.Zero(index));
            odds.Saw(index, no);
            if (no == 0)
                break;
            ++index;
        }
        indices[n] = static_cast<std::uint8_t>(index);
        if (n < whole) {
            const std::uint8_t* unit = palette + Unit * index;
            std::uint8_t* bytes = out + Unit * n;
            bytes[0] = unit[0];
            bytes[1] = unit[1];
            bytes[2] = unit[2];
        }
    }
    return !coder.Bad();
}

// The form of `bytes` with the first `head` as they are and the rest as
// indices into `palette` (which holds every unit of the rest).
std::vector<std::uint8_t> PackWith(std::span<const std::uint8_t> bytes, std::size_t head,
                                   const std::vector<UnitBytes>& palette, std::size_t rowUnits)
{
    std::vector<std::uint8_t> out;
    PutSize(out, bytes.size());
    PutSize(out, head);
    out.insert(out.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(head));
    if (head == bytes.size())
        return out;
    out.push_back(static_cast<std::uint8_t>(palette.size() - 1));
    for (const UnitBytes& unit : palette)
        out.insert(out.end(), unit.begin(), unit.end());
    PutSize(out, rowUnits);
    const auto rest = bytes.subspan(head);
    std::vector<std::uint8_t> indices((rest.size() + Unit - 1) / Unit);
    Odds odds(rowUnits);
    Encoder coder(out);
    for (std::size_t at = 0, n = 0; at < rest.size(); at += Unit, ++n) {
        const UnitBytes unit = UnitAt(rest, at);
        const auto index =
            static_cast<unsigned>(std::find(palette.begin(), palette.end(), unit) - palette.begin());
        odds.Place(indices.data(), n);
        for (std::size_t k = 0; k + 1 < palette.size(); ++k) {
            const unsigned no = index == k ? 0 : 1;
            coder.Code(odds.Zero(k), no);
            odds.Saw(k, no);
            if (no == 0)
                break;
        }
        indices[n] = static_cast<std::uint8_t>(index);
    }
    coder.Finish();
    return out;
}
} // namespace

std::vector<std::uint8_t> PackPixels(std::span<const std::uint8_t> bytes, std::size_t rowUnits)
{
    rowUnits = std::clamp<std::size_t>(rowUnits, 1, 0xffffffffu);
    std::vector<std::uint8_t> shortest = PackWith(bytes, bytes.size(), {}, rowUnits);
    // A longer head of the same alignment only keeps units as they are that
    // the coder would take in far less.
    std::array<bool, Unit> aligned{};
    for (std::size_t h = 0; h < bytes.size() && h <= MaxHead; ++h) {
        if (aligned[h % Unit])
            continue;
        auto palette = PaletteOf(bytes.subspan(h));
        if (!palette)
            continue;
        aligned[h % Unit] = true;
        MostFrequentFirst(*palette, bytes.subspan(h));
        auto tried = PackWith(bytes, h, *palette, rowUnits);
        if (tried.size() < shortest.size())
            shortest = std::move(tried);
    }
    return shortest;
}

std::optional<UnpackedBytes> UnpackPixels(std::span<const std::uint8_t> packed)
{
    if (packed.size() < 8)
        return std::nullopt;
    const std::size_t size = SizeAt(packed, 0);
    const std::size_t head = SizeAt(packed, 4);
    if (head > size || packed.size() - 8 < head)
        return std::nullopt;
    std::size_t at = 8 + head;
    if (head == size) {
        if (at != packed.size())
            return std::nullopt;
        UnpackedBytes out(size);
        std::copy_n(packed.begin() + 8, size, out.data());
        return out;
    }
    if (at >= packed.size())
        return std::nullopt;
    const std::size_t colours = packed[at++] + std::size_t{1};
    if (colours > MaxColours || packed.size() - at < Unit * colours + 4)
        return std::nullopt;
    const std::uint8_t* palette = packed.data() + at;
    at += Unit * colours;
    const std::size_t rowUnits = SizeAt(packed, at);
    at += 4;
    if (rowUnits == 0)
        return std::nullopt;
    UnpackedBytes out(size);
    std::copy_n(packed.begin() + 8, head, out.data());
    const std::size_t units = (size - head + Unit - 1) / Unit;
    // Made by one fill of its bytes, for the reason UnpackedBytes is.
    const auto indices = std::make_unique<std::uint8_t[]>(units);
    Odds odds(rowUnits);
    Decoder coder(packed, at);
    // Every unit but a last one cut short by the size is written whole.
    std::uint8_t* units0 = out.data() + head;
    for (std::size_t n = 0; n < units; n += std::min(rowUnits, units - n))
        if (!DecodeUnits(odds, coder, indices.get(), n, n + std::min(rowUnits, units - n), palette, colours,
                         units0, units - 1))
            return std::nullopt;
    if (!coder.Whole())
        return std::nullopt;
    std::uint8_t* last = units0 + Unit * (units - 1);
    std::copy_n(palette + Unit * indices[units - 1], out.data() + size - last, last);
    return out;
}

} // namespace assets
