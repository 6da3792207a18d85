#include "platform/sdl/SdlText.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include "assets/Assets.h"

namespace platform::sdl {

namespace {
// Beyond this the font is not opened: no screen needs letters this large.
constexpr int MaxPixelHeight = 1024;
} // namespace

SdlText::~SdlText()
{
    for (auto& [height, font] : fonts_)
        TTF_CloseFont(font);
    fonts_.clear();
    if (state_ == State::Started)
        TTF_Quit();
}

TTF_Font* SdlText::FontOfHeight(int pixelHeight)
{
    if (state_ == State::NotStarted)
        state_ = TTF_Init() == 0 ? State::Started : State::Failed;
    if (state_ != State::Started)
        return nullptr;
    if (const auto it = fonts_.find(pixelHeight); it != fonts_.end())
        return it->second;
    const auto data = assets::Font();
    SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    if (!rw)
        return nullptr;
    // At SDL2_ttf's 72 dots per inch the point size is the em height in pixels.
    TTF_Font* font = TTF_OpenFontRW(rw, 1, pixelHeight);
    if (font)
        fonts_.emplace(pixelHeight, font);
    return font;
}

bool SdlText::Render(const std::string& text, int pixelHeight, TextMask& mask)
{
    if (pixelHeight <= 0 || pixelHeight > MaxPixelHeight)
        return false;
    TTF_Font* font = FontOfHeight(pixelHeight);
    if (!font)
        return false;
    if (text.empty()) {
        mask = TextMask{0, TTF_FontHeight(font), {}};
        return true;
    }
    // Solid rendering: an 8-bit surface, index 0 the ground, anything else ink.
    SDL_Surface* surface = TTF_RenderUTF8_Solid(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surface)
        return false;
    bool ok = surface->format->BytesPerPixel == 1 && SDL_LockSurface(surface) == 0;
    if (ok) {
        mask.Width = surface->w;
        mask.Height = surface->h;
        mask.Coverage.assign(static_cast<std::size_t>(surface->w) * surface->h, 0);
        const auto* pixels = static_cast<const Uint8*>(surface->pixels);
        for (int y = 0; y < surface->h; ++y)
            for (int x = 0; x < surface->w; ++x)
                if (pixels[static_cast<std::size_t>(y) * surface->pitch + x] != 0)
                    mask.Coverage[static_cast<std::size_t>(y) * surface->w + x] = 255;
        SDL_UnlockSurface(surface);
    }
    SDL_FreeSurface(surface);
    return ok;
}

} // namespace platform::sdl
