#pragma once
// The two ways an image's pixel buffer is drawn onto a 16-bit surface: the
// plain copy and the rotated draw. Called by the image items' Draw and
// DrawRotated (render/ImageList) from the frame composition, once per tick.

#include <cstdint>

#include "render/DirectDrawSurface.h"

namespace render {

enum class Keying { Opaque, SkipColorKey };

// Copies the whole of src with its top-left corner at (x, y) of dest, clipped to
// dest. With SkipColorKey, pixels equal to src's colour key leave dest as it is.
void DrawImage(TDirectDrawSurface& dest, const TDirectDrawSurface& src, int x, int y, Keying keying);

// Draws src, scaled to width x height, turned clockwise by angle/256 of a turn
// (only angle AND 255 counts) about the point (centerX * width, centerY * height)
// of the image, which lands on (x, y) of dest. Nearest source pixel, no
// blending; nothing outside dest is written; keying as for DrawImage.
void DrawImageRotated(TDirectDrawSurface& dest, const TDirectDrawSurface& src, int x, int y, int width,
                      int height, double centerX, double centerY, int angle, Keying keying);

} // namespace render
