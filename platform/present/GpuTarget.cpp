/*
 * Works out the whole multiple of the logical screen used as the GPU presenter's intermediate
 * render target, given the destination size, the texture limits and a pixel budget.
 */
#include "platform/present/GpuTarget.h"

#include <algorithm>

namespace platform::present {

int IntermediateScale(int width, int height, int destWidth, int destHeight, int maxWidth, int maxHeight,
                      long long budget)
{
    if (width <= 0 || height <= 0)
        return 1;
    // The smallest multiple covering the dest both ways. For example, 320x200 onto 1366x768 gives
    // max(5, 4) = 5, a 1600x1000 target.
    int k = std::max((destWidth + width - 1) / width, (destHeight + height - 1) / height);
    const auto fits = [&](int s) {
        const long long w = static_cast<long long>(s) * width, h = static_cast<long long>(s) * height;
        return (maxWidth <= 0 || w <= maxWidth) && (maxHeight <= 0 || h <= maxHeight) && w * h <= budget;
    };
    while (k > 1 && !fits(k))
        --k;
    return std::max(k, 1);
}

} // namespace platform::present
