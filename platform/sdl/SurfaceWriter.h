#pragma once
// The CPU presenter's last step: the logical picture into the window's own
// surface (SDL_GetWindowSurface), scaled into the layout's rectangle in the
// surface's own format, and only the changed parts sent to the screen
// (SDL_UpdateWindowSurfaceRects).
//
// A whole repaint (the bars cleared to black, the whole picture scaled, the
// whole surface sent) comes on the first picture, whenever the surface, its
// size, the layout or the picture's size differ from the last call, after
// Invalidate, and after a call that failed; otherwise only what the changed
// rectangles reach is written and sent, so the bars are drawn once per
// layout. XRGB8888, ARGB8888, their BGR orders (ABGR8888 is a browser
// canvas's RGBA) and RGB565 surfaces are written straight; any other format
// through SDL_ConvertPixels.
//
// Owned by the CPU presenter, which calls Write and Send on every shown
// picture with the rectangles the display's ChangeFinder found, and
// Invalidate whenever the display asks for a whole repaint (an expose, a size
// change, the end of a loss, the return of the focus).

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/present/PixelRect.h"
#include "platform/present/SharpScaler.h"

namespace platform::sdl {

using present::ClipTo;
using present::PixelRect;
using present::SharpScaler;

class SurfaceWriter {
public:
    // The picture: width x height RGB565 pixels, pitch in pixels.
    struct Picture {
        const std::uint16_t* Pixels;
        int Pitch, Width, Height;
    };

    // Writes the picture into surface, scaled into dest (which must lie inside
    // the surface): only what `changed` (rectangles of the picture) reaches,
    // or everything when a whole repaint is due. False, with nothing sent and
    // the next call a whole repaint, when the surface cannot be written.
    bool Write(SDL_Surface* surface, const PixelRect& dest, const Picture& picture,
               const std::vector<PixelRect>& changed);
    // Sends what the last Write wrote (nothing when it wrote nothing).
    bool Send(SDL_Window* window);

    // The next Write repaints everything: the screen may not hold the last picture.
    void Invalidate() { whole_ = true; }

    // The rectangles of the surface the last Write wrote: what a presenter
    // that sends them itself sends (the texture target, the web page) and
    // what tests look at.
    const std::vector<SDL_Rect>& Written() const { return written_; }

private:
    bool WriteRect(SDL_Surface* surface, const PixelRect& dest, const Picture& picture, const PixelRect& out);

    bool whole_ = true;
    SDL_Surface* surface_ = nullptr;
    int surfaceWidth_ = 0, surfaceHeight_ = 0;
    PixelRect dest_;
    int pictureWidth_ = 0, pictureHeight_ = 0;
    std::unique_ptr<SharpScaler> scaler_;
    std::vector<std::uint16_t> converted_; // other formats: the rectangle in RGB565 first
    std::vector<SDL_Rect> written_;
};

} // namespace platform::sdl
