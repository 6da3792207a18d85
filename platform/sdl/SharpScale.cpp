#include "platform/sdl/SharpScale.h"

#include <algorithm>
#include <cmath>

namespace platform::sdl {

namespace {

// An RGB565 pixel spread out so that each channel has room to be multiplied
// by a weight of up to 32: green in the upper half, red and blue in the lower.
constexpr std::uint32_t Spread = 0x07E0F81F;

inline std::uint32_t Expand(std::uint16_t p) { return (p | (static_cast<std::uint32_t>(p) << 16)) & Spread; }
inline std::uint16_t Pack(std::uint32_t x) { return static_cast<std::uint16_t>(x | (x >> 16)); }
inline std::uint32_t Mix(std::uint32_t a, std::uint32_t b, std::uint32_t w)
{
    return ((a * (32 - w) + b * w) >> 5) & Spread;
}

} // namespace

std::vector<SharpScaler::Tap> SharpScaler::Taps(int size, int outSize)
{
    // The enlarged picture is multiple times the source; each output pixel
    // samples it linearly at its centre.
    const int multiple = std::max(1, (outSize + size - 1) / size);
    const double enlarged = static_cast<double>(size) * multiple;
    std::vector<Tap> taps(static_cast<std::size_t>(outSize));
    for (int j = 0; j < outSize; ++j) {
        const double s = std::clamp((j + 0.5) * enlarged / outSize - 0.5, 0.0, enlarged - 1);
        const int e0 = static_cast<int>(std::floor(s));
        const int e1 = std::min(e0 + 1, static_cast<int>(enlarged) - 1);
        const int i0 = e0 / multiple;
        const int i1 = e1 / multiple;
        std::uint32_t w = i1 == i0 ? 0 : static_cast<std::uint32_t>(std::lround((s - e0) * 32));
        int first = i0;
        if (w >= 32) {
            first = i1;
            w = 0;
        }
        taps[static_cast<std::size_t>(j)] = {first, w};
    }
    return taps;
}

SharpScaler::SharpScaler(int width, int height, int outWidth, int outHeight)
    : width_(std::max(width, 1)), height_(std::max(height, 1)),
      columns_(Taps(width_, std::max(outWidth, 1))), rows_(Taps(height_, std::max(outHeight, 1))),
      expanded_(static_cast<std::size_t>(width_))
{
    const auto pure = [](const Tap& t) { return t.Weight == 0; };
    nearest_ = std::all_of(columns_.begin(), columns_.end(), pure) && std::all_of(rows_.begin(), rows_.end(), pure);
    for (auto& row : scaled_)
        row.resize(columns_.size());
}

const std::uint32_t* SharpScaler::ScaledRow(const std::uint16_t* source, int sourcePitch, int row, int slot)
{
    for (int k = 0; k < 2; ++k)
        if (scaledRow_[k] == row)
            return scaled_[k].data();
    const std::uint16_t* line = source + static_cast<std::size_t>(row) * sourcePitch;
    for (int i = 0; i < width_; ++i)
        expanded_[static_cast<std::size_t>(i)] = Expand(line[i]);
    std::uint32_t* out = scaled_[slot].data();
    const std::uint32_t* e = expanded_.data();
    const std::size_t n = columns_.size();
    for (std::size_t j = 0; j < n; ++j) {
        const Tap t = columns_[j];
        out[j] = t.Weight == 0 ? e[t.First] : Mix(e[t.First], e[t.First + 1], t.Weight);
    }
    scaledRow_[slot] = row;
    return out;
}

void SharpScaler::Scale(const std::uint16_t* source, int sourcePitch, std::uint16_t* out, int outPitch)
{
    // The source may have changed since the last call.
    scaledRow_[0] = scaledRow_[1] = -1;
    const std::size_t n = columns_.size();
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const Tap t = rows_[r];
        std::uint16_t* line = out + r * static_cast<std::size_t>(outPitch);
        // Slots alternate with the source row's parity, so the pair a row
        // mixes never evicts itself.
        const std::uint32_t* a = ScaledRow(source, sourcePitch, t.First, t.First & 1);
        if (t.Weight == 0) {
            for (std::size_t j = 0; j < n; ++j)
                line[j] = Pack(a[j]);
            continue;
        }
        const std::uint32_t* b = ScaledRow(source, sourcePitch, t.First + 1, (t.First + 1) & 1);
        const std::uint32_t w = t.Weight;
        for (std::size_t j = 0; j < n; ++j)
            line[j] = Pack(Mix(a[j], b[j], w));
    }
}

} // namespace platform::sdl
