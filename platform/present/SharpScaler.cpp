#include "platform/present/SharpScaler.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>

#include "platform/present/Lanes.h"
#include "platform/present/Rgb565.h"

namespace platform::present {

namespace {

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
    const T green =
        static_cast<T>(Blend<T>(static_cast<T>(a & 0x07E0), static_cast<T>(b & 0x07E0), w) & 0x07E0);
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
    : width_(std::max(width, 1)), height_(std::max(height, 1)), columns_(Taps(width_, std::max(outWidth, 1))),
      rows_(Taps(height_, std::max(outHeight, 1)))
{
    const std::vector<Tap>& columns = columns_;
    const auto source = static_cast<std::uint32_t>(width_);
    for (const Tap& t : columns) {
        mixedBefore_.push_back(static_cast<std::uint32_t>(mixedFirst_.size()));
        if (t.Weight == 0) {
            columnPick_.push_back(static_cast<std::uint32_t>(t.First));
            continue;
        }
        columnPick_.push_back(source + static_cast<std::uint32_t>(mixedFirst_.size()));
        mixedFirst_.push_back(static_cast<std::uint32_t>(t.First));
        mixedWeight_.insert(mixedWeight_.end(), 2, static_cast<std::uint16_t>(t.Weight));
    }
    mixedBefore_.push_back(static_cast<std::uint32_t>(mixedFirst_.size()));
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
    mixedRow_.resize(columns.size());
    identity_ = OutWidth() == width_ && OutHeight() == height_;
    across_ = ReachOf(columns_, width_);
    down_ = ReachOf(rows_, height_);
}

SharpScaler::Reach SharpScaler::ReachOf(const std::vector<Tap>& taps, int size)
{
    // An output pixel reads its tap's first source pixel and, when mixed, the
    // next. From[i]: the first output pixel that reads source pixel i or one
    // after it; To[i]: the last that reads i or one before it.
    const int none = static_cast<int>(taps.size());
    Reach reach{std::vector<int>(static_cast<std::size_t>(size) + 1, none),
                std::vector<int>(static_cast<std::size_t>(size), -1)};
    for (int j = 0; j < static_cast<int>(taps.size()); ++j) {
        const Tap t = taps[static_cast<std::size_t>(j)];
        auto& from = reach.From[static_cast<std::size_t>(t.First + (t.Weight ? 1 : 0))];
        from = std::min(from, j);
        auto& to = reach.To[static_cast<std::size_t>(t.First)];
        to = std::max(to, j);
    }
    for (int i = size - 1; i >= 0; --i)
        reach.From[static_cast<std::size_t>(i)] =
            std::min(reach.From[static_cast<std::size_t>(i)], reach.From[static_cast<std::size_t>(i) + 1]);
    for (int i = 1; i < size; ++i)
        reach.To[static_cast<std::size_t>(i)] =
            std::max(reach.To[static_cast<std::size_t>(i)], reach.To[static_cast<std::size_t>(i) - 1]);
    return reach;
}

PixelRect SharpScaler::Cover(const PixelRect& changed) const
{
    const PixelRect c = ClipTo(changed, width_, height_);
    if (c.Empty())
        return {};
    // Every output pixel between the first that reads the rectangle and the
    // last: all the ones that read it (the taps go left to right).
    const int x0 = across_.From[static_cast<std::size_t>(c.X)];
    const int x1 = across_.To[static_cast<std::size_t>(c.Right() - 1)];
    const int y0 = down_.From[static_cast<std::size_t>(c.Y)];
    const int y1 = down_.To[static_cast<std::size_t>(c.Bottom() - 1)];
    if (x0 > x1 || y0 > y1)
        return {}; // source pixels no output pixel reads (a picture reduced)
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

SharpScaler::Span SharpScaler::SpanOf(int out0, int out1) const
{
    Span span{};
    span.Out0 = static_cast<std::size_t>(out0);
    span.Out1 = static_cast<std::size_t>(out1);
    int first = width_, last = 0;
    for (std::size_t j = span.Out0; j < span.Out1; ++j) {
        const Tap t = columns_[j];
        first = std::min(first, t.First);
        last = std::max(last, t.First + (t.Weight ? 1 : 0));
    }
    span.Source0 = static_cast<std::size_t>(first);
    span.Source1 = static_cast<std::size_t>(last) + 1;
    constexpr std::size_t run = LaneCount / 2;
    span.Mixed0 = mixedBefore_[span.Out0] / run * run;
    span.Mixed1 = (mixedBefore_[span.Out1] + run - 1) / run * run; // the padding makes it fit
    return span;
}

const std::uint16_t* SharpScaler::ScaledRow(const std::uint16_t* source, int sourcePitch, int row,
                                            const Span& span)
{
    if (scaledRow_[row & 3] == row)
        return scaled_[row & 3].data();
    const int upper = row & ~1;
    const int lower = std::min(upper + 1, height_ - 1);
    const std::uint16_t* top = source + static_cast<std::size_t>(upper) * sourcePitch;
    const std::uint16_t* bottom = source + static_cast<std::size_t>(lower) * sourcePitch;
    // The span's bounds in locals: the byte copies below could, for all the
    // compiler knows, write into the span itself.
    const std::size_t source0 = span.Source0, source1 = span.Source1;
    const std::size_t mixed0 = span.Mixed0, mixed1 = span.Mixed1;
    const std::size_t out0 = span.Out0, out1 = span.Out1;

    // The two source rows side by side.
    std::uint16_t* line = line_.data();
    const auto width = static_cast<std::size_t>(width_);
    std::size_t i = source0;
    for (; i + LaneCount <= source1; i += LaneCount) {
        const Lanes a = Load(top + i);
        const Lanes b = Load(bottom + i);
        Store(line + 2 * i, __builtin_shufflevector(a, b, 0, 8, 1, 9, 2, 10, 3, 11));
        Store(line + 2 * i + LaneCount, __builtin_shufflevector(a, b, 4, 12, 5, 13, 6, 14, 7, 15));
    }
    for (; i < source1; ++i) {
        line[2 * i] = top[i];
        line[2 * i + 1] = bottom[i];
    }

    // The edge columns: each one's left and right pixels of both rows
    // gathered with one load, then four columns (eight pixels) mixed at once.
    const std::uint32_t* first = mixedFirst_.data();
    const std::uint16_t* weight = mixedWeight_.data();
    std::uint16_t* pairs = pairs_.data();
    for (std::size_t k = mixed0; k < mixed1; ++k)
        std::memcpy(pairs + 4 * k, line + 2 * first[k], 4 * sizeof *pairs);
    std::uint16_t* mixedOut = line + 2 * width;
    for (std::size_t k = mixed0; k < mixed1; k += LaneCount / 2) {
        const Lanes x = Load(pairs + 4 * k);
        const Lanes y = Load(pairs + 4 * k + LaneCount);
        const Lanes left = __builtin_shufflevector(x, y, 0, 1, 4, 5, 8, 9, 12, 13);
        const Lanes right = __builtin_shufflevector(x, y, 2, 3, 6, 7, 10, 11, 14, 15);
        Store(mixedOut + 2 * k, Mix(left, right, Load(weight + 2 * k)));
    }

    // Every output column picks its pixel of both rows with one load.
    const std::uint32_t* pick = columnPick_.data();
    std::uint16_t* picked = picked_.data();
    for (std::size_t j = out0; j < out1; ++j)
        std::memcpy(picked + 2 * j, line + 2 * pick[j], 2 * sizeof *picked);

    // And the two rows are taken apart.
    std::uint16_t* upperOut = scaled_[upper & 3].data();
    std::uint16_t* lowerOut = scaled_[(upper + 1) & 3].data();
    std::size_t j = out0;
    for (; j + LaneCount <= out1; j += LaneCount) {
        const Lanes x = Load(picked + 2 * j);
        const Lanes y = Load(picked + 2 * j + LaneCount);
        Store(upperOut + j, __builtin_shufflevector(x, y, 0, 2, 4, 6, 8, 10, 12, 14));
        Store(lowerOut + j, __builtin_shufflevector(x, y, 1, 3, 5, 7, 9, 11, 13, 15));
    }
    for (; j < out1; ++j) {
        upperOut[j] = picked[2 * j];
        lowerOut[j] = picked[2 * j + 1];
    }
    scaledRow_[upper & 3] = upper;
    scaledRow_[(upper + 1) & 3] = upper + 1; // past the last row when there is no lower one: never asked for
    return scaled_[row & 3].data();
}

void SharpScaler::Scale(const std::uint16_t* source, int sourcePitch, std::uint16_t* out, int outPitch)
{
    ScaleInto(source, sourcePitch, {0, 0, OutWidth(), OutHeight()}, out, outPitch);
}

void SharpScaler::ScaleRect(const std::uint16_t* source, int sourcePitch, const PixelRect& outRect,
                            std::uint16_t* out, int outPitch)
{
    ScaleInto(source, sourcePitch, outRect, out, outPitch);
}

void SharpScaler::ScaleRect(const std::uint16_t* source, int sourcePitch, const PixelRect& outRect,
                            std::uint32_t* out, int outPitch)
{
    ScaleInto(source, sourcePitch, outRect, out, outPitch);
}

template <class Pixel>
void SharpScaler::ScaleInto(const std::uint16_t* source, int sourcePitch, const PixelRect& outRect,
                            Pixel* out, int outPitch)
{
    const PixelRect r = ClipTo(outRect, OutWidth(), OutHeight());
    if (r.Empty() || !source || !out)
        return;
    if (identity_) {
        // 1:1: the source rows themselves.
        for (int y = r.Y; y < r.Bottom(); ++y) {
            const std::uint16_t* from = source + static_cast<std::size_t>(y) * sourcePitch + r.X;
            Pixel* line = out + static_cast<std::size_t>(y) * outPitch + r.X;
            if constexpr (sizeof(Pixel) == 2)
                std::memcpy(line, from, static_cast<std::size_t>(r.Width) * sizeof *line);
            else
                WidenRgb565AsSdl(from, line, static_cast<std::size_t>(r.Width));
        }
        return;
    }
    const Span span = SpanOf(r.X, r.Right());
    // The source may have changed since the last call, and the rows scaled
    // then may hold other columns.
    std::fill(std::begin(scaledRow_), std::end(scaledRow_), -1);
    const std::size_t n = span.Out1 - span.Out0;
    for (int y = r.Y; y < r.Bottom(); ++y) {
        const Tap t = rows_[static_cast<std::size_t>(y)];
        Pixel* line = out + static_cast<std::size_t>(y) * outPitch + span.Out0;
        const std::uint16_t* a = ScaledRow(source, sourcePitch, t.First, span) + span.Out0;
        const std::uint16_t* b =
            t.Weight == 0 ? nullptr : ScaledRow(source, sourcePitch, t.First + 1, span) + span.Out0;
        if constexpr (sizeof(Pixel) == 2) {
            if (b)
                MixRows(a, b, static_cast<std::uint16_t>(t.Weight), line, n);
            else
                std::memcpy(line, a, n * sizeof *line);
        } else {
            if (b) {
                MixRows(a, b, static_cast<std::uint16_t>(t.Weight), mixedRow_.data(), n);
                a = mixedRow_.data();
            }
            WidenRgb565AsSdl(a, line, n);
        }
    }
}

} // namespace platform::present
