#pragma once
// SDL's render drivers, as the presenters and the choice of presenter use
// them: GpuPresenter and the texture sink (TextureSink) make their renderer
// by driver name at Make and then keep vsync only where it was taken;
// SdlPlatform (and on Windows the Direct3D probe) starts a GL driver on a
// hidden window of its own to read what it runs on, before the program's
// window exists.

#include <SDL.h>

#include <optional>
#include <string_view>

#include "platform/present/PresenterChoice.h"

namespace platform::sdl {

// The index of an SDL render driver by name, -1 when there is none.
int RenderDriverIndex(std::string_view name);

// Whether a GL renderer made with vsync asked for really has it: where the
// driver took no swap interval, SDL says vsync all the same and only sleeps a
// rounded period after each present, a pace tied to nothing, so that sleep is
// turned off and the display component paces. Other renderers keep theirs.
// Called right after the renderer is made.
bool KeepVsyncIfTaken(SDL_Renderer* renderer, std::string_view driver);

// Starts that GL render driver on a hidden window of its own and reads what
// it says it is; nothing when it cannot be started.
std::optional<present::RendererStrings> ProbeGl(std::string_view driver);

} // namespace platform::sdl
