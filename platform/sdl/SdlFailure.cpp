/*
 * Joins a description with SDL's last error as "what: error", or returns the description alone
 * when SDL reports nothing.
 */
#include "platform/sdl/SdlFailure.h"

#include <SDL.h>

namespace platform::sdl {

std::string SdlFailure(std::string_view what)
{
    std::string cause(what);
    const char* said = SDL_GetError();
    if (said && *said) {
        cause += ": ";
        cause += said;
    }
    return cause;
}

} // namespace platform::sdl
