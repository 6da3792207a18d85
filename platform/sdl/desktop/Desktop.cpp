// What the two desktops (Linux, Windows) do alike, for platform/sdl/Target.h:
// a window of the window system, the waits for ever and for the refresh
// (both through the target's timed wait), SDL's own message box, the
// program's own full screen, and the list of ways to the screen. The build
// compiles it for both, beside the desktop's own Target.cpp
// (desktop/Desktop.h says what that gives it).

#include "platform/sdl/Target.h"

#include <SDL.h>

#include <algorithm>

#include "platform/sdl/SdlFailure.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SinkList.h"
#include "platform/sdl/TextureSink.h"
#include "platform/sdl/WindowSurfaceSink.h"
#include "platform/sdl/desktop/Desktop.h"

namespace platform::sdl::target {

namespace {

// The desktops' list of ways to the screen, a row for each video driver:
// - wayland: our own shared-memory buffers where this build has them; else,
//   and where the compositor offers none, a texture at the output's real
//   pixels (SDL's window surface there is a texture at the window's logical
//   size, stretched at an integer desktop scale); the window surface only
//   where no GL renderer can be had.
// - kmsdrm: SDL only stands a window surface in, as on Wayland.
// - every other driver (x11, windows, dummy, offscreen): the window's own
//   surface, the screen's own pixels (XShm on X11, GDI on Windows, memory),
//   made as the desktop has SDL make it.
constexpr SinkRow Sinks[] = {
    {"wayland", {MakeOwnWaylandBuffers, MakeSink<TextureSink>, MakeSink<WindowSurfaceSink>}},
    {"kmsdrm", {MakeSink<TextureSink>, MakeSink<WindowSurfaceSink>}},
    {"", {MakeOwnWindowSurface}},
};

} // namespace

std::span<const SinkMaker> SinksFor(std::string_view videoDriver) { return RowFor(Sinks, videoDriver); }

// The texture sink draws through a GL renderer on the window.
bool WindowSurfaceNeedsGl(const char* videoDriver)
{
    const std::span<const SinkMaker> row = SinksFor(videoDriver);
    return std::find(row.begin(), row.end(), MakeSink<TextureSink>) != row.end();
}

void WaitForEvent(SDL_Window* window) { WaitForEventTimeout(window, -1); }

// No window system says when a refresh begins.
void WaitForEventOrRefresh(SDL_Window* window) { WaitForEventTimeout(window, 16); }

bool HasInputFocus(std::uint32_t windowFlags) { return (windowFlags & SDL_WINDOW_INPUT_FOCUS) != 0; }

int RefreshRate(int display)
{
    SDL_DisplayMode m;
    if (SDL_GetCurrentDisplayMode(display, &m) != 0 || m.refresh_rate < 0)
        return 0;
    return m.refresh_rate;
}

bool ShowErrorBox(const std::string& text, const std::string& caption, SDL_Window* window,
                  std::string& failure)
{
    SDL_ClearError();
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), window) != 0) {
        failure = SdlFailure("the message box cannot be shown");
        return false;
    }
    return true;
}

} // namespace platform::sdl::target
