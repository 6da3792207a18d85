/*
 * Hands out the compiled-in font and window icon as read-only byte spans over symbols linked in
 * from C, each paired with a 64-bit size that is narrowed to size_t.
 */
#include "assets/Assets.h"

extern "C" const unsigned char project1_font_data[];
extern "C" const std::uint64_t project1_font_data_size;
extern "C" const unsigned char project1_window_icon[];
extern "C" const std::uint64_t project1_window_icon_size;

namespace assets {

std::span<const std::uint8_t> Font()
{
    return {project1_font_data, static_cast<std::size_t>(project1_font_data_size)};
}

std::span<const std::uint8_t> WindowIcon()
{
    return {project1_window_icon, static_cast<std::size_t>(project1_window_icon_size)};
}

} // namespace assets
