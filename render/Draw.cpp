/*
 * Copies one surface onto another, either straight or rotated and scaled, optionally skipping the
 * source's colour-key pixels. DrawImage clips the source rectangle to the destination and copies
 * whole rows. DrawImageRotated bounds the destination area the image can reach. It then steps an
 * image coordinate in 16.16 fixed point across each row and takes the nearest source pixel.
 */
#include "render/Draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "base/SinCos.h"

namespace render {

void DrawImage(TDirectDrawSurface& dest, const TDirectDrawSurface& src, int x, int y, Keying keying)
{
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    // The sum is made in long long so it cannot overflow, and the minimum with dest's size always
    // fits in int.
    const int right = std::min<long long>(static_cast<long long>(x) + src.Width(), dest.Width());
    const int bottom = std::min<long long>(static_cast<long long>(y) + src.Height(), dest.Height());
    if (left >= right || top >= bottom)
        return;
    // Rows are copied with memcpy unless keying is asked for and the source has a key.
    const bool keyed = keying == Keying::SkipColorKey && src.HasColorKey();
    const std::uint16_t key = src.ColorKey();
    const int count = right - left;
    for (int py = top; py < bottom; ++py) {
        // left - x is the number of source columns cut off when x is negative.
        const std::uint16_t* from = src.Row(py - y) + (left - x);
        std::uint16_t* to = dest.Row(py) + left;
        if (!keyed) {
            std::memcpy(to, from, static_cast<std::size_t>(count) * sizeof(std::uint16_t));
            continue;
        }
        for (int i = 0; i < count; ++i)
            if (from[i] != key)
                to[i] = from[i];
    }
}

namespace {

// 65536 x cos and sin of a 256th-of-a-turn heading, truncated toward zero.
struct Turn {
    std::int64_t Cu;
    std::int64_t Su;
};

Turn TurnOf(int angle)
{
    // Headings wrap: -1 becomes 255 and 256 becomes 0.
    const int a = angle & 255;
    const double radians = 2.0 * std::numbers::pi * a / 256.0;
    const auto [sin, cos] = base::SinCosOf(radians);
    // Heading 64 gives cos near 6e-17, truncated to 0, and sin 65536.
    return {static_cast<std::int64_t>(65536.0 * cos), static_cast<std::int64_t>(65536.0 * sin)};
}

} // namespace

void DrawImageRotated(TDirectDrawSurface& dest, const TDirectDrawSurface& src, int x, int y, int width,
                      int height, double centerX, double centerY, int angle, Keying keying)
{
    if (width <= 0 || height <= 0 || src.Width() <= 0 || src.Height() <= 0)
        return;
    const auto [cu, su] = TurnOf(angle);
    // The image point (U, V) in 1/65536 pixels that lands on the destination
    // pixel (x + dx, y + dy):
    //   U = u0 + dx*cu + dy*su,  V = v0 + dy*cu - dx*su.
    const std::int64_t u0 = static_cast<std::int64_t>(centerX * 65536.0 * width);
    // centerX and centerY are fractions of the drawn size. With centerX 0.5 and width 32, u0 is 16
    // << 16, so the image's point (16, v) lands on (x, y).
    const std::int64_t v0 = static_cast<std::int64_t>(centerY * 65536.0 * height);
    // The bounds are in drawn pixels, not source pixels; scaling to the source happens per pixel.
    const std::uint64_t uEnd = static_cast<std::uint64_t>(width) << 16;
    const std::uint64_t vEnd = static_cast<std::uint64_t>(height) << 16;

    // The destination box that holds every pixel the image can reach: the four
    // image corners mapped back, widened by a pixel to absorb rounding. The
    // per-pixel test below is exact, so the box only has to be large enough.
    const double det = static_cast<double>(cu * cu + su * su);
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool first = true;
    for (const double cornerU : {0.0, static_cast<double>(uEnd)})
        for (const double cornerV : {0.0, static_cast<double>(vEnd)}) {
            const double du = cornerU - static_cast<double>(u0);
            const double dv = cornerV - static_cast<double>(v0);
            // These lines invert the mapping above; det is cu² + su², about 65536².
            const double dx = (du * cu - dv * su) / det;
            const double dy = (du * su + dv * cu) / det;
            minX = first ? dx : std::min(minX, dx);
            maxX = first ? dx : std::max(maxX, dx);
            minY = first ? dy : std::min(minY, dy);
            maxY = first ? dy : std::max(maxY, dy);
            first = false;
        }
    const auto clampTo = [](double v, long long lo, long long hi) {
        return static_cast<int>(std::clamp<double>(v, static_cast<double>(lo), static_cast<double>(hi)));
    };
    // One pixel more before and two after cover truncation; the bounds are clamped to dest, with
    // right and bottom exclusive.
    const int left = clampTo(std::floor(x + minX) - 1, 0, dest.Width());
    const int right = clampTo(std::ceil(x + maxX) + 2, 0, dest.Width());
    const int top = clampTo(std::floor(y + minY) - 1, 0, dest.Height());
    const int bottom = clampTo(std::ceil(y + maxY) + 2, 0, dest.Height());
    if (left >= right || top >= bottom)
        return;

    const bool keyed = keying == Keying::SkipColorKey && src.HasColorKey();
    const std::uint16_t key = src.ColorKey();
    // A drawn size equal to the source's skips the scaling divide.
    const bool unscaled = width == src.Width() && height == src.Height();
    const std::int64_t dx0 = static_cast<std::int64_t>(left) - x;
    for (int py = top; py < bottom; ++py) {
        const std::int64_t dy = static_cast<std::int64_t>(py) - y;
        std::int64_t u = u0 + dx0 * cu + dy * su;
        std::int64_t v = v0 + dy * cu - dx0 * su;
        std::uint16_t* to = dest.Row(py);
        // Moving one pixel right adds cu to U and subtracts su from V, as the mapping gives.
        for (int px = left; px < right; ++px, u += cu, v -= su) {
            // Casting to unsigned turns negative coordinates into huge ones, so a single
            // comparison tests both ends.
            if (static_cast<std::uint64_t>(u) >= uEnd || static_cast<std::uint64_t>(v) >= vEnd)
                continue;
            int column = static_cast<int>(u >> 16);
            int row = static_cast<int>(v >> 16);
            if (!unscaled) {
                // Drawn column 40 of a 32-wide source drawn 64 wide maps to 40 x 32 / 64 = 20.
                column = static_cast<int>(static_cast<std::int64_t>(column) * src.Width() / width);
                row = static_cast<int>(static_cast<std::int64_t>(row) * src.Height() / height);
            }
            const std::uint16_t pixel = src.Row(row)[column];
            if (!keyed || pixel != key)
                to[px] = pixel;
        }
    }
}

} // namespace render
