#pragma once
// A text rendered crisp (no anti-aliasing) by SDL2_ttf into a coverage mask:
// ink 255, ground 0. SdlText calls it for every text it renders, and the
// status line's atlas maker (tools/glyphs) calls it to match its atlas to
// what SdlText draws; it needs SDL2_ttf only, not the program's font.

#include <string>

#include "platform/Platform.h"

struct _TTF_Font;

namespace platform::sdl {

enum class Crisp {
    Rendered,
    // SDL2_ttf rendered nothing (TTF_GetError says why).
    NotRendered,
    // The surface SDL2_ttf gave is not one byte a pixel, or cannot be read.
    Unreadable,
};

// Renders a non-empty text in font into mask; mask is whole only when the
// result is Rendered.
Crisp RenderCrisp(_TTF_Font* font, const std::string& text, TextMask& mask);

} // namespace platform::sdl
