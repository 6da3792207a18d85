#pragma once
// Windows only: what a Direct3D renderer runs on. SdlPlatform's presenter
// choice calls ProbeDirect3D for the direct3d11 and direct3d drivers, as it
// calls ProbeGl for the GL ones, before the program's window exists.

#include <optional>
#include <string_view>

#include "platform/present/PresenterChoice.h"

namespace platform::sdl {

// Starts that Direct3D render driver (direct3d11 or direct3d) on a hidden
// window of its own and reads its adapter: Renderer is the adapter's
// description ("Microsoft Basic Render Driver" for WARP), Vendor its PCI
// vendor id ("0x1414"). Under Wine, whose Direct3D runs on the host's GL
// and names a made-up adapter, the strings of Wine's opengl renderer instead.
// Nothing when the driver cannot be started.
std::optional<present::RendererStrings> ProbeDirect3D(std::string_view driver);

} // namespace platform::sdl
