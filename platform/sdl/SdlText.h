#pragma once
// The text service on SDL2_ttf: the compiled-in sans-serif font, rasterised
// crisp (no anti-aliasing) into a coverage mask. The canvas calls Render when
// a text or its font changed; SDL2_ttf starts at the first call.

#include <map>
#include <string>

#include "platform/Platform.h"

struct _TTF_Font;

namespace platform::sdl {

class SdlText : public IText {
public:
    SdlText() = default;
    ~SdlText() override;
    SdlText(const SdlText&) = delete;
    SdlText& operator=(const SdlText&) = delete;

    // pixelHeight is the em height; the mask is one line of the font's cell
    // height (ascent plus descent), as wide as the text's advance.
    bool Render(const std::string& text, int pixelHeight, TextMask& mask) override;

private:
    enum class State { NotStarted, Started, Failed };
    _TTF_Font* FontOfHeight(int pixelHeight);

    State state_ = State::NotStarted;
    std::map<int, _TTF_Font*> fonts_;
};

} // namespace platform::sdl
