/*
 * Converts the presenters' shared geometry to SDL rectangles, and lets a frame handed to
 * BeforePresent be inspected. ReadRgb565 reads the renderer's output when a renderer is set, and
 * otherwise the surface. Whole tests whether the updated rectangles cover the frame's space.
 */
#include "platform/sdl/Presenter.h"

#include "platform/present/LogicalScreen.h"

#include <algorithm>

namespace platform::sdl {

SDL_Rect FitCentred(int screenWidth, int screenHeight, int outputWidth, int outputHeight)
{
    const present::PixelRect r = present::FitCentred(screenWidth, screenHeight, outputWidth, outputHeight);
    // Copies the shared fitting result into SDL's rectangle field by field.
    return {r.X, r.Y, r.Width, r.Height};
}

bool Frame::ReadRgb565(std::vector<std::uint16_t>& pixels, int& width, int& height) const
{
    width = height = 0;
    if (Renderer) {
        // The renderer's output size, not the window's, sizes the buffer.
        if (SDL_GetRendererOutputSize(Renderer, &width, &height) != 0)
            return false;
        pixels.resize(static_cast<std::size_t>(width) * height);
        // The pitch is in bytes: two per RGB565 pixel.
        return SDL_RenderReadPixels(Renderer, nullptr, SDL_PIXELFORMAT_RGB565, pixels.data(), width * 2) == 0;
    }
    if (!Surface || !Surface->format)
        return false;
    width = Surface->w;
    height = Surface->h;
    pixels.resize(static_cast<std::size_t>(width) * height);
    // A surface that needs locking is locked around the conversion and unlocked whether or not the
    // conversion succeeds.
    if (SDL_MUSTLOCK(Surface) && SDL_LockSurface(Surface) != 0)
        return false;
    const bool ok = SDL_ConvertPixels(width, height, Surface->format->format, Surface->pixels, Surface->pitch,
                                      SDL_PIXELFORMAT_RGB565, pixels.data(), width * 2) == 0;
    if (SDL_MUSTLOCK(Surface))
        SDL_UnlockSurface(Surface);
    return ok;
}

bool Frame::Whole() const
{
    if (!Updated)
        return false;
    for (const SDL_Rect& r : *Updated)
        if (r.x <= 0 && r.y <= 0 && r.x + r.w >= SpaceWidth && r.y + r.h >= SpaceHeight)
            return true;
    return false;
}

} // namespace platform::sdl
