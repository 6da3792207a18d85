/*
 * Widens RGB565 pixels to 32-bit texels with a forced 0xFF top byte, in two roundings. One works
 * on a span in vector lanes with a scalar tail. The other works on a pitched rectangle in either
 * texel order.
 */
#include "platform/present/Rgb565.h"

#include <bit>

#include "platform/present/Lanes.h"

namespace platform::present {

// Example: a red or blue value of 31 gives 31*1053>>7 = 255 and 1 gives 8, while a green of 63
// gives 252 + (2709>>10) = 254. The little-endian check matters because each 32-bit pixel is
// stored as two 16-bit halves, low half first.
void WidenRgb565AsSdl(const std::uint16_t* in, std::uint32_t* out, std::size_t n)
{
    // In 16-bit lanes: red and blue by (v*1053)>>7, green by 4v + (v*43)>>10;
    // then the low and high halves of each pixel are interleaved.
    static_assert(std::endian::native == std::endian::little);
    std::size_t j = 0;
    for (; j + LaneCount <= n; j += LaneCount) {
        const Lanes p = Load(in + j);
        const Lanes r = p >> 11, g = (p >> 5) & 63, b = p & 31;
        const Lanes red = (r * 1053) >> 7, blue = (b * 1053) >> 7;
        const Lanes green = (g << 2) + ((g * 43) >> 10);
        // low holds green and blue and high holds 0xFF above red. The shuffles alternate them, so
        // each pair of halves reads as 0xFFRRGGBB.
        const Lanes low = static_cast<Lanes>((green << 8) | blue);
        const Lanes high = static_cast<Lanes>(red | 0xFF00);
        Store(out + j, __builtin_shufflevector(low, high, 0, 8, 1, 9, 2, 10, 3, 11));
        Store(out + j + LaneCount / 2, __builtin_shufflevector(low, high, 4, 12, 5, 13, 6, 14, 7, 15));
    }
    // The last n % LaneCount pixels get the same arithmetic in 32-bit ints.
    for (; j < n; ++j) {
        const std::uint32_t p = in[j];
        const std::uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
        out[j] =
            0xFF000000u | ((r * 1053) >> 7) << 16 | ((g << 2) + ((g * 43) >> 10)) << 8 | ((b * 1053) >> 7);
    }
}

namespace {

template <TexelOrder Order>
void RepeatBitsInRow(const std::uint16_t* in, std::uint32_t* out, int width)
{
    for (int x = 0; x < width; ++x) {
        const std::uint32_t p = in[x];
        const std::uint32_t r5 = p >> 11, g6 = (p >> 5) & 63, b5 = p & 31;
        // For example, 31 becomes 248|7 = 255 and 16 becomes 128|4 = 132. Green's 63 becomes 252|3
        // = 255.
        const std::uint32_t r = (r5 << 3) | (r5 >> 2);
        const std::uint32_t g = (g6 << 2) | (g6 >> 4);
        const std::uint32_t b = (b5 << 3) | (b5 >> 2);
        if constexpr (Order == TexelOrder::Xrgb)
            out[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        else
            out[x] = 0xFF000000u | (b << 16) | (g << 8) | r;
    }
}

} // namespace

void WidenRgb565RepeatingBits(const std::uint16_t* source, int sourcePitch, int width, int height,
                              std::uint32_t* out, int outPitch, TexelOrder order)
{
    for (int y = 0; y < height; ++y) {
        // y is widened before the multiply, so row times pitch cannot overflow int.
        const std::uint16_t* in = source + static_cast<std::ptrdiff_t>(y) * sourcePitch;
        std::uint32_t* to = out + static_cast<std::ptrdiff_t>(y) * outPitch;
        if (order == TexelOrder::Xrgb)
            RepeatBitsInRow<TexelOrder::Xrgb>(in, to, width);
        else
            RepeatBitsInRow<TexelOrder::Xbgr>(in, to, width);
    }
}

} // namespace platform::present
