#pragma once
// The modes a real display offers and the sizes it makes, the same for the
// SDL display and the page's: their Modes lists UsualModes (the SDL display
// adds the desktop's and the screen's own), their SetMode and MakeSurface ask
// ModeRefusal and SurfaceRefusal first and fail with what these say.

#include <string>

#include "platform/Platform.h"

namespace platform {

inline constexpr DisplayMode UsualModes[] = {
    {320, 240, 16},  {640, 400, 16},   {640, 480, 16},   {800, 600, 16},   {1024, 768, 16},  {1152, 864, 16},
    {1280, 720, 16}, {1280, 800, 16},  {1280, 960, 16},  {1280, 1024, 16}, {1366, 768, 16},  {1400, 1050, 16},
    {1600, 900, 16}, {1600, 1200, 16}, {1680, 1050, 16}, {1920, 1080, 16}, {1920, 1200, 16},
};

// The longest side of a screen or a surface either display makes.
inline constexpr int MaxSide = 16384;

// A mode as the failures name it: "800x600 16bit".
inline std::string ModeName(const DisplayMode& mode)
{
    return std::to_string(mode.Width) + "x" + std::to_string(mode.Height) + " " +
           std::to_string(mode.BitCount) + "bit";
}

// Why a mode cannot be set, or empty when its depth and size are ones the
// displays make.
inline std::string ModeRefusal(const DisplayMode& mode)
{
    if (mode.BitCount != 16)
        return ModeName(mode) + ": only 16-bit modes are offered";
    if (mode.Width <= 0 || mode.Height <= 0 || mode.Width > MaxSide || mode.Height > MaxSide)
        return ModeName(mode) + ": no such size";
    return {};
}

// Why a width x height surface cannot be made, or empty when it can.
inline std::string SurfaceRefusal(int width, int height)
{
    if (width > 0 && height > 0 && width <= MaxSide && height <= MaxSide)
        return {};
    return std::to_string(width) + "x" + std::to_string(height) + ": no surface of that size";
}

} // namespace platform
