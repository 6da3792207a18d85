#pragma once
// The text service without SDL2_ttf: the status line's glyphs as the build
// rendered them (platform/atlas/GlyphAtlas.h), laid out as SDL2_ttf lays
// them out, so that a text comes out pixel for pixel as the text service on
// SDL2_ttf renders it at run time. For a platform that does not carry
// SDL2_ttf and FreeType (the web page); the canvas calls Render when a text
// or its font changed.
//
// What it cannot render it refuses (Render returns false, which the canvas
// shows as no text): an em height the atlas was not made for, or a
// character outside the status line's set (SDL2_ttf would draw the font's
// box for a missing glyph, with shaping rules for spaces and marks that are
// not worth repeating for texts the program never writes).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/atlas/GlyphAtlas.h"

namespace platform::atlas {

// The atlas compiled into the program by project1_glyph_atlas
// (cmake/GlyphAtlas.cmake), defined only in the targets given it.
std::span<const std::uint8_t> CompiledAtlas();

class AtlasText : public IText {
public:
    // Reads the atlas at once; a bad one leaves a text service that renders
    // nothing and says why in Fault.
    explicit AtlasText(std::span<const std::uint8_t> atlas);

    // pixelHeight is the em height; the mask is one line of the font's cell
    // height (ascent plus descent), as wide as the text's advance, 255 for
    // ink and 0 for the ground. An empty text gives an empty mask one cell
    // high.
    bool Render(const std::string& text, int pixelHeight, TextMask& mask) override;

    // Why the atlas could not be read; empty when it was.
    const std::string& Fault() const { return fault_; }
    // The em heights the atlas holds, in its order.
    std::vector<int> EmHeights() const;

private:
    std::vector<Face> faces_;
    std::string fault_;
};

} // namespace platform::atlas
