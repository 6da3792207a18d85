#pragma once
// The CPU presenter's writing step: the logical picture into a sink's
// surface, scaled into the layout's rectangle in the surface's own format,
// and the rectangles written kept for the sink to hand over.
//
// A whole repaint (the bars cleared to black, the whole picture scaled, the
// whole surface written) comes when the caller says so (the display's
// Repaint, the one owner of that fact); otherwise only what the changed
// rectangles reach is written, so the bars are drawn once per layout.
// XRGB8888, ARGB8888, their BGR orders and RGB565 surfaces are written straight; any other format through
// SDL_ConvertPixels.
//
// Owned by the CPU presenter, one for each buffer of its sink, which calls
// Write on every shown picture with what that buffer owes (the rectangles
// the display's ChangeFinder found, and those it missed while another buffer
// was written) and the Repaint's answer: whole or those rectangles.

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/present/PixelRect.h"
#include "platform/present/Repaint.h"
#include "platform/present/SharpScaler.h"

namespace platform::sdl {

class SurfaceWriter {
public:
    // The picture: width x height RGB565 pixels, pitch in pixels.
    struct Picture {
        const std::uint16_t* Pixels;
        int Pitch, Width, Height;
    };

    // Writes the picture into surface, scaled into dest (which must lie inside
    // the surface): only what `changed` (rectangles of the picture) reaches,
    // or, for a whole extent, the bars and the whole picture. False, with
    // nothing written to hand over, when the surface cannot be written (the
    // caller's next show is then whole).
    bool Write(SDL_Surface* surface, const present::PixelRect& dest, const Picture& picture,
               const std::vector<present::PixelRect>& changed, present::Extent extent);

    // The rectangles of the surface the last Write wrote: what the sink
    // hands over, and what tests look at.
    const std::vector<SDL_Rect>& Written() const { return written_; }

private:
    bool WriteRect(SDL_Surface* surface, const present::PixelRect& dest, const Picture& picture,
                   const present::PixelRect& out);

    std::unique_ptr<present::SharpScaler> scaler_;
    std::vector<std::uint16_t> converted_; // other formats: the rectangle in RGB565 first
    std::vector<SDL_Rect> written_;
};

} // namespace platform::sdl
