// Compiled only into the target project1_glyph_atlas (cmake/GlyphAtlas.cmake)
// gave the atlas.
#include "platform/atlas/AtlasText.h"

extern "C" const unsigned char project1_glyph_atlas[];
extern "C" const std::uint64_t project1_glyph_atlas_size;

namespace platform::atlas {

std::span<const std::uint8_t> CompiledAtlas()
{
    return {project1_glyph_atlas, static_cast<std::size_t>(project1_glyph_atlas_size)};
}

} // namespace platform::atlas
