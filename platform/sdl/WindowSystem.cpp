/*
 * Stamps info with the SDL version compiled against, which SDL_GetWindowWMInfo needs before it
 * answers.
 */
#include "platform/sdl/WindowSystem.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace platform::sdl {

bool AskWindowSystem(SDL_Window* window, SDL_SysWMinfo& info)
{
    SDL_VERSION(&info.version);
    return window && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE;
}

} // namespace platform::sdl
