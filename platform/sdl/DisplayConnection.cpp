/*
 * Reaches under SDL to the window system: on Linux builds with Wayland it asks libwayland-client,
 * already loaded by SDL, for the display's error and installs a log handler that can mute its
 * messages; NativeWindow reads the native handle from SDL's window info.
 */
#include "platform/sdl/DisplayConnection.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_WAYLAND) && defined(__linux__)
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#endif

namespace platform::sdl {

std::string DisplayConnectionFailure(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_WAYLAND) && defined(__linux__)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // SDL_VERSION must fill info.version before SDL_GetWindowWMInfo; any other subsystem gives an
    // empty answer.
    if (!window || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND)
        return {};
    // SDL has loaded the Wayland client library itself; we only look it up.
    void* library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        return {};
    using GetError = int (*)(wl_display*);
    const auto getError = reinterpret_cast<GetError>(dlsym(library, "wl_display_get_error"));
    // A missing symbol counts as no error; a nonzero result is an errno value, which strerror
    // turns into text.
    const int error = getError ? getError(info.info.wl.display) : 0;
    dlclose(library);
    if (error == 0)
        return {};
    return std::string("the Wayland connection failed: ") + std::strerror(error);
#else
    (void)window;
    return {};
#endif
}

#if defined(SDL_VIDEO_DRIVER_WAYLAND) && defined(__linux__)
namespace {
bool heldBack = false;
void WaylandLogHandler(const char* format, va_list args)
{
    if (!heldBack)
        std::vfprintf(stderr, format, args);
}
} // namespace
#endif

void SetWaylandLog(WaylandLog log)
{
#if defined(SDL_VIDEO_DRIVER_WAYLAND) && defined(__linux__)
    // The handler reads this flag at each message, so changing it later needs no new registration.
    heldBack = log == WaylandLog::Hold;
    // Loaded now and kept: SDL loads the same library by the same name, and
    // the handler lives as long as the library does.
    static void* library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_GLOBAL);
    if (!library)
        return;
    using SetHandler = void (*)(void (*)(const char*, va_list));
    // Static, so the symbol is looked up only once, but the handler is set again on every call.
    static const auto set = reinterpret_cast<SetHandler>(dlsym(library, "wl_log_set_handler_client"));
    if (set)
        set(WaylandLogHandler);
#else
    (void)log;
#endif
}

std::uintptr_t NativeWindow(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE)
        return 0;
    switch (info.subsystem) {
#if defined(SDL_VIDEO_DRIVER_X11)
    case SDL_SYSWM_X11: return static_cast<std::uintptr_t>(info.info.x11.window);
#endif
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
    case SDL_SYSWM_WAYLAND: return reinterpret_cast<std::uintptr_t>(info.info.wl.surface);
#endif
#if defined(SDL_VIDEO_DRIVER_WINDOWS)
    case SDL_SYSWM_WINDOWS: return reinterpret_cast<std::uintptr_t>(info.info.win.window);
#endif
    // Subsystems not compiled in, or of any other kind, give 0.
    default: return 0;
    }
}

} // namespace platform::sdl
