#include "render/ColorConversion.h"

#include <algorithm>

namespace render {

void CopyConverted(const TDIB& picture, TDirectDrawSurface& dest)
{
    const int width = std::min(picture.Width(), dest.Width());
    const int height = std::min(picture.Height(), dest.Height());
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* from = picture.Row(y);
        std::uint16_t* to = dest.Row(y);
        for (int x = 0; x < width; ++x, from += 3)
            to[x] = Rgb565(from[2], from[1], from[0]);
    }
}

} // namespace render
