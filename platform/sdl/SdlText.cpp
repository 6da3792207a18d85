#include "platform/sdl/SdlText.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include "assets/Assets.h"
#include "platform/sdl/CrispText.h"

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
    return RenderCrisp(font, text, mask) == Crisp::Rendered;
}

} // namespace platform::sdl
