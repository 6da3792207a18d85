#pragma once
// What every display of the logical screen does alike, whatever way it takes
// to the screen: where the picture lands on an output, a picture that covers
// only part of the logical screen laid over it, and 32-bit pixels turned from
// XRGB into a canvas's RGBA bytes. Plain code: the SDL display and its CPU
// presenter, and the page's display, call it at every show.

#include <cstdint>
#include <vector>

#include "platform/present/PixelRect.h"

namespace platform::present {

// The largest rectangle of the screen's aspect that fits the output, centred
// (at least one pixel each way).
PixelRect FitCentred(int screenWidth, int screenHeight, int outputWidth, int outputHeight);

// The part of a width x height picture (pitch in pixels) at (x, y) that lies
// on the logical screen (screenWidth x screenHeight, its pixels in `screen`)
// copied over it; the rest of the screen is left as it is.
void LayOver(std::vector<std::uint16_t>& screen, int screenWidth, int screenHeight,
             const std::uint16_t* pixels, int pitch, int width, int height, int x, int y);

// Red and blue swapped in the rectangle r of 32-bit pixels (first is the top
// left pixel of the area r is in, pitch in pixels): XRGB8888 as the scaler
// writes it becomes XBGR8888, a canvas's RGBA bytes in memory.
void SwapRedAndBlue(std::uint32_t* first, int pitch, const PixelRect& r);

} // namespace platform::present
