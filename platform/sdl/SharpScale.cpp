#include "platform/sdl/SharpScale.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace platform::sdl {

namespace {

// Eight pixels at a time, through the vector extensions of GCC and Clang (the
// compiler uses whatever vector unit the target has, or plain code).
using Lanes = std::uint16_t __attribute__((vector_size(16)));
constexpr std::size_t LaneCount = sizeof(Lanes) / sizeof(std::uint16_t);

inline Lanes Load(const std::uint16_t* p)
{
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void Store(std::uint16_t* p, Lanes v) { std::memcpy(p, &v, sizeof v); }

// floor((a * (32 - w) + b * w) / 32) for one channel, with one multiply. The
// true total fits in 16 bits, so it comes out right in 16-bit lanes that wrap
// on the way as well as in plain ints.
template <class T>
inline T Blend(T a, T b, T w)
{
    return static_cast<T>(static_cast<T>((a << 5) + (b - a) * w) >> 5);
}

// Two RGB565 pixels mixed w/32 of the way from a to b, each channel rounded
// down. Green is mixed in place (32 times 0x07E0 still fits), red is moved
// down first. T is one pixel or a row of Lanes.
template <class T>
inline T Mix(T a, T b, T w)
{
    const T red = static_cast<T>(Blend<T>(static_cast<T>(a >> 11), static_cast<T>(b >> 11), w) << 11);
    const T green = static_cast<T>(Blend<T>(static_cast<T>(a & 0x07E0), static_cast<T>(b & 0x07E0), w) & 0x07E0);
    const T blue = Blend<T>(static_cast<T>(a & 0x001F), static_cast<T>(b & 0x001F), w);
    return static_cast<T>(red | green | blue);
}

// One output row between two scaled rows, all columns at the same weight.
void MixRows(const std::uint16_t* a, const std::uint16_t* b, std::uint16_t weight, std::uint16_t* out,
             std::size_t n)
{
    const Lanes w = Lanes{} + weight;
    std::size_t j = 0;
    for (; j + LaneCount <= n; j += LaneCount)
        Store(out + j, Mix(Load(a + j), Load(b + j), w));
    for (; j < n; ++j)
        out[j] = Mix<std::uint16_t>(a[j], b[j], weight);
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
    : width_(std::max(width, 1)), height_(std::max(height, 1)), rows_(Taps(height_, std::max(outHeight, 1)))
{
    const std::vector<Tap> columns = Taps(width_, std::max(outWidth, 1));
    const auto source = static_cast<std::uint32_t>(width_);
    for (const Tap& t : columns) {
        if (t.Weight == 0) {
            columnPick_.push_back(static_cast<std::uint32_t>(t.First));
            continue;
        }
        columnPick_.push_back(source + static_cast<std::uint32_t>(mixedFirst_.size()));
        mixedFirst_.push_back(static_cast<std::uint32_t>(t.First));
        mixedWeight_.insert(mixedWeight_.end(), 2, static_cast<std::uint16_t>(t.Weight));
    }
    // Whole runs of lanes (four columns of two rows): the extra columns mix
    // the first two source pixels and are never picked.
    while (mixedFirst_.size() % (LaneCount / 2) != 0) {
        mixedFirst_.push_back(0);
        mixedWeight_.insert(mixedWeight_.end(), 2, std::uint16_t{0});
    }
    nearest_ = mixedFirst_.empty() &&
               std::all_of(rows_.begin(), rows_.end(), [](const Tap& t) { return t.Weight == 0; });
    line_.resize(2 * (source + mixedFirst_.size()));
    pairs_.resize(4 * mixedFirst_.size());
    picked_.resize(2 * columns.size());
    for (auto& row : scaled_)
        row.resize(columns.size());
}

const std::uint16_t* SharpScaler::ScaledRow(const std::uint16_t* source, int sourcePitch, int row)
{
    if (scaledRow_[row & 3] == row)
        return scaled_[row & 3].data();
    const int upper = row & ~1;
    const int lower = std::min(upper + 1, height_ - 1);
    const std::uint16_t* top = source + static_cast<std::size_t>(upper) * sourcePitch;
    const std::uint16_t* bottom = source + static_cast<std::size_t>(lower) * sourcePitch;

    // The two source rows side by side.
    std::uint16_t* line = line_.data();
    const auto width = static_cast<std::size_t>(width_);
    std::size_t i = 0;
    for (; i + LaneCount <= width; i += LaneCount) {
        const Lanes a = Load(top + i);
        const Lanes b = Load(bottom + i);
        Store(line + 2 * i, __builtin_shufflevector(a, b, 0, 8, 1, 9, 2, 10, 3, 11));
        Store(line + 2 * i + LaneCount, __builtin_shufflevector(a, b, 4, 12, 5, 13, 6, 14, 7, 15));
    }
    for (; i < width; ++i) {
        line[2 * i] = top[i];
        line[2 * i + 1] = bottom[i];
    }

    // The edge columns: each one's left and right pixels of both rows
    // gathered with one load, then four columns (eight pixels) mixed at once.
    const std::size_t mixed = mixedFirst_.size();
    const std::uint32_t* first = mixedFirst_.data();
    const std::uint16_t* weight = mixedWeight_.data();
    std::uint16_t* pairs = pairs_.data();
    for (std::size_t k = 0; k < mixed; ++k)
        std::memcpy(pairs + 4 * k, line + 2 * first[k], 4 * sizeof *pairs);
    std::uint16_t* mixedOut = line + 2 * width;
    for (std::size_t k = 0; k < mixed; k += LaneCount / 2) {
        const Lanes x = Load(pairs + 4 * k);
        const Lanes y = Load(pairs + 4 * k + LaneCount);
        const Lanes left = __builtin_shufflevector(x, y, 0, 1, 4, 5, 8, 9, 12, 13);
        const Lanes right = __builtin_shufflevector(x, y, 2, 3, 6, 7, 10, 11, 14, 15);
        Store(mixedOut + 2 * k, Mix(left, right, Load(weight + 2 * k)));
    }

    // Every output column picks its pixel of both rows with one load.
    const std::uint32_t* pick = columnPick_.data();
    const std::size_t n = columnPick_.size();
    std::uint16_t* picked = picked_.data();
    for (std::size_t j = 0; j < n; ++j)
        std::memcpy(picked + 2 * j, line + 2 * pick[j], 2 * sizeof *picked);

    // And the two rows are taken apart.
    std::uint16_t* upperOut = scaled_[upper & 3].data();
    std::uint16_t* lowerOut = scaled_[(upper + 1) & 3].data();
    std::size_t j = 0;
    for (; j + LaneCount <= n; j += LaneCount) {
        const Lanes x = Load(picked + 2 * j);
        const Lanes y = Load(picked + 2 * j + LaneCount);
        Store(upperOut + j, __builtin_shufflevector(x, y, 0, 2, 4, 6, 8, 10, 12, 14));
        Store(lowerOut + j, __builtin_shufflevector(x, y, 1, 3, 5, 7, 9, 11, 13, 15));
    }
    for (; j < n; ++j) {
        upperOut[j] = picked[2 * j];
        lowerOut[j] = picked[2 * j + 1];
    }
    scaledRow_[upper & 3] = upper;
    scaledRow_[(upper + 1) & 3] = upper + 1; // past the last row when there is no lower one: never asked for
    return scaled_[row & 3].data();
}

void SharpScaler::Scale(const std::uint16_t* source, int sourcePitch, std::uint16_t* out, int outPitch)
{
    // The source may have changed since the last call.
    std::fill(std::begin(scaledRow_), std::end(scaledRow_), -1);
    const std::size_t n = columnPick_.size();
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const Tap t = rows_[r];
        std::uint16_t* line = out + r * static_cast<std::size_t>(outPitch);
        const std::uint16_t* a = ScaledRow(source, sourcePitch, t.First);
        if (t.Weight == 0) {
            std::memcpy(line, a, n * sizeof *line);
            continue;
        }
        const std::uint16_t* b = ScaledRow(source, sourcePitch, t.First + 1);
        MixRows(a, b, static_cast<std::uint16_t>(t.Weight), line, n);
    }
}

} // namespace platform::sdl
