// What the two desktops (Linux, Windows) do alike, for platform/sdl/Target.h:
// a window of the window system, the waits for ever and for the refresh
// (both through the target's timed wait), SDL's own message box, the
// program's own full screen. The build compiles it for both, beside the
// desktop's own Target.cpp.

#include "platform/sdl/Target.h"

#include <SDL.h>

#include "platform/sdl/SdlFailure.h"
#include "platform/sdl/SdlInput.h"

namespace platform::sdl::target {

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
