#include "render/ColorConversion.h"

#include <algorithm>

namespace render {

std::uint16_t ColorToPixel(TColor color)
{
    if ((color & 0xFF000000u) == 0xFF000000u) {
        switch (color & 0xFFu) {
        case 5:  // window background
        case 14: // highlighted text
            color = 0xFFFFFF;
            break;
        case 15: // button face
            color = 0xF0F0F0;
            break;
        default: // window text and the rest
            color = 0x000000;
            break;
        }
    }
    return ColorToRgb565(color);
}

namespace {

// One row, a call each and never inlined: a browser first runs the program's
// code as compiled in a hurry, and puts its optimised compile in place only
// at a function's next call, so the field's later rows run optimised.
[[gnu::noinline]] void ConvertRow(const std::uint8_t* from, std::uint16_t* to, int width)
{
    for (int x = 0; x < width; ++x, from += 3)
        to[x] = Rgb565(from[2], from[1], from[0]);
}

} // namespace

void CopyConverted(const TDIB& picture, TDirectDrawSurface& dest)
{
    const int width = std::min(picture.Width(), dest.Width());
    const int height = std::min(picture.Height(), dest.Height());
    for (int y = 0; y < height; ++y)
        ConvertRow(picture.Row(y), dest.Row(y), width);
}

} // namespace render
