#pragma once
// A rectangle of whole pixels, half-open: columns X to X + Width - 1, rows Y
// to Y + Height - 1. What the change finder reports and the sharp scaler
// scales, in the picture's or the output's own pixels.

#include <algorithm>

namespace platform::present {

struct PixelRect {
    int X = 0, Y = 0, Width = 0, Height = 0;

    int Right() const { return X + Width; }
    int Bottom() const { return Y + Height; }
    bool Empty() const { return Width <= 0 || Height <= 0; }
    bool operator==(const PixelRect&) const = default;
};

// The part of r inside a width x height picture at the origin (empty: all zero).
inline PixelRect ClipTo(const PixelRect& r, int width, int height)
{
    // In wide integers: a far-off rectangle's right edge may not fit an int.
    const long long left = std::max(r.X, 0), top = std::max(r.Y, 0);
    const long long right = std::min<long long>(static_cast<long long>(r.X) + r.Width, width);
    const long long bottom = std::min<long long>(static_cast<long long>(r.Y) + r.Height, height);
    if (left >= right || top >= bottom)
        return {};
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
            static_cast<int>(bottom - top)};
}

} // namespace platform::present
