/*
 * Turns SDL2_ttf's solid rendering of a text into a coverage mask, with 255 for any nonzero
 * palette index and 0 for index 0, and frees the surface on every path once it has been made.
 */
#include "platform/sdl/CrispText.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstddef>

namespace platform::sdl {

Crisp RenderCrisp(TTF_Font* font, const std::string& text, TextMask& mask)
{
    // Solid rendering: an 8-bit surface, index 0 the ground, anything else ink.
    SDL_Surface* surface = TTF_RenderUTF8_Solid(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surface)
        return Crisp::NotRendered;
    if (surface->format->BytesPerPixel != 1 || SDL_LockSurface(surface) != 0) {
        SDL_FreeSurface(surface);
        return Crisp::Unreadable;
    }
    mask.Width = surface->w;
    mask.Height = surface->h;
    // The surface is indexed by pitch but the mask by width, so the surface's row padding is
    // dropped.
    mask.Coverage.assign(static_cast<std::size_t>(surface->w) * surface->h, 0);
    const auto* pixels = static_cast<const Uint8*>(surface->pixels);
    for (int y = 0; y < surface->h; ++y)
        for (int x = 0; x < surface->w; ++x)
            if (pixels[static_cast<std::size_t>(y) * surface->pitch + x] != 0)
                mask.Coverage[static_cast<std::size_t>(y) * surface->w + x] = 255;
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
    return Crisp::Rendered;
}

} // namespace platform::sdl
