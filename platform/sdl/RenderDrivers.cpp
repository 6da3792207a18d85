/*
 * Finds SDL render drivers by name. It turns off SDL's timed vsync on GL renderers that got no
 * swap interval. It also starts a GL driver on a hidden throwaway window to read its renderer and
 * vendor strings before the program's window exists.
 */
#include "platform/sdl/RenderDrivers.h"

#include <SDL_opengl.h>

#include <string>

namespace platform::sdl {

int RenderDriverIndex(std::string_view name)
{
    const int count = SDL_GetNumRenderDrivers();
    for (int i = 0; i < count; ++i) {
        SDL_RendererInfo info;
        // A driver whose info cannot be read, or which has no name, is skipped.
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name && name == info.name)
            return i;
    }
    return -1;
}

bool KeepVsyncIfTaken(SDL_Renderer* renderer, std::string_view driver)
{
    // Non-GL renderers, and GL ones with a nonzero swap interval, keep vsync and report true.
    if (!present::IsGlDriver(driver) || SDL_GL_GetSwapInterval() != 0)
        return true;
    SDL_RenderSetVSync(renderer, 0);
    return false;
}

std::optional<present::RendererStrings> ProbeGl(std::string_view driver)
{
    const int index = RenderDriverIndex(driver);
    if (index < 0)
        return std::nullopt;
    // The window is tiny, hidden and flagged for OpenGL, so the driver can start without anything
    // appearing on screen.
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    if (!window)
        return std::nullopt;
    std::optional<present::RendererStrings> strings;
    if (SDL_Renderer* renderer = SDL_CreateRenderer(window, index, SDL_RENDERER_ACCELERATED)) {
        using GetString = const GLubyte*(APIENTRY*)(GLenum);
        // glGetString is looked up at run time through SDL; if it cannot be found, the probe
        // yields nothing even though the renderer was made.
        const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        if (getString) {
            const auto text = [&](GLenum what) {
                const GLubyte* s = getString(what);
                // A null string becomes an empty one rather than failing the probe.
                return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
            };
            strings = present::RendererStrings{text(GL_RENDERER), text(GL_VENDOR)};
        }
        // The renderer and then the window are destroyed on every path, so the probe leaves
        // nothing behind.
        SDL_DestroyRenderer(renderer);
    }
    SDL_DestroyWindow(window);
    return strings;
}

} // namespace platform::sdl
