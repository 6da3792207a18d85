// Linux's own part of platform/sdl/Target.h (X11 and Wayland); the rest is
// desktop/Desktop.cpp.

#include "platform/sdl/Target.h"

#include "platform/sdl/RenderDrivers.h"
#include "platform/sdl/SinkList.h"
#include "platform/sdl/WindowSurfaceSink.h"
#include "platform/sdl/WindowSystem.h"
#include "platform/sdl/desktop/Desktop.h"
#include "platform/sdl/wayland/EventWait.h"
#ifdef PROJECT1_WAYLAND_BUFFERS
#include "platform/sdl/wayland/WaylandSink.h"
#endif

// Last of ours: the X11 headers SDL_syswm.h brings define short macros.
#include <SDL.h>
#include <SDL_syswm.h>

#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace platform::sdl::target {

namespace {

// Whether this build has our own Wayland buffers (the build says so when it
// found the Wayland client library, its protocols and their scanner).
#ifdef PROJECT1_WAYLAND_BUFFERS
constexpr auto WaylandBuffersHere = present::WaylandBuffers::Built;
#else
constexpr auto WaylandBuffersHere = present::WaylandBuffers::NotBuilt;
#endif

bool heldBack = false;

// The Wayland client library, opened once and kept: SDL loads the same
// library by the same name, so this is SDL's own where it runs on Wayland,
// and the log handler set in it lives as long as it does. nullptr where the
// library is absent.
void* WaylandClientLibrary()
{
    static void* const library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_GLOBAL);
    return library;
}

void WaylandLogHandler(const char* format, va_list args)
{
    if (!heldBack)
        std::vfprintf(stderr, format, args);
}

} // namespace

std::string ProgramFile(const char* argv0)
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n > 0)
        return std::string(path, static_cast<std::size_t>(n));
    return argv0 ? argv0 : "Project1";
}

void BeforeVideoStarts(const std::string& appName)
{
    // The desktop knows the program by its own name: the X11 class, the
    // Wayland app id (both read when SDL starts) and lists of applications.
    setenv("SDL_VIDEO_X11_WMCLASS", appName.c_str(), 1);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", appName.c_str(), 1);
}

// Standard error is where a failure is seen.
void ShowStartFailure(const std::string&, const std::string&) {}

present::PresenterChoice ChoosePresenter(const char* videoDriver, const RendererProbe& testProbe)
{
    // An explicit renderer index ignores SDL's own hint, so it is read here.
    const char* renderHint = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const RendererProbe probe = [](std::string_view gl) { return ProbeGl(gl); };
    return present::ChoosePresenter(renderHint ? renderHint : "", videoDriver, testProbe ? testProbe : probe,
                                    WaylandBuffersHere);
}

void SleepMicroseconds(std::uint64_t us) { std::this_thread::sleep_for(std::chrono::microseconds(us)); }

std::unique_ptr<Sink> MakeOwnWindowSurface(const SinkOptions& options)
{
    // Only X11 has a native window framebuffer; on Wayland and KMSDRM the
    // hint would leave SDL nothing to make the window's surface from.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return MakeSink<WindowSurfaceSink>(options);
}

std::unique_ptr<Sink> MakeOwnWaylandBuffers(const SinkOptions& options)
{
#ifdef PROJECT1_WAYLAND_BUFFERS
    return MakeSink<WaylandSink>(options);
#else
    (void)options;
    return nullptr;
#endif
}

// SDL's own wait on Wayland keeps a little memory for each wait an event
// ends (wayland/EventWait.h); ours reads the connection itself, and on X11
// hands the wait to SDL.
void WaitForEventTimeout(SDL_Window* window, int ms)
{
#ifdef PROJECT1_WAYLAND_BUFFERS
    WaitOnWayland(window, ms);
#else
    (void)window;
    SDL_WaitEventTimeout(nullptr, ms);
#endif
}

std::string DisplayConnectionFailure(SDL_Window* window)
{
    SDL_SysWMinfo info;
    if (!AskWindowSystem(window, info) || info.subsystem != SDL_SYSWM_WAYLAND)
        return {};
    void* library = WaylandClientLibrary();
    if (!library)
        return {};
    using GetError = int (*)(wl_display*);
    const auto getError = reinterpret_cast<GetError>(dlsym(library, "wl_display_get_error"));
    const int error = getError ? getError(info.info.wl.display) : 0;
    if (error == 0)
        return {};
    return std::string("the Wayland connection failed: ") + std::strerror(error);
}

void SetWaylandLog(WaylandLog log)
{
    heldBack = log == WaylandLog::Hold;
    void* library = WaylandClientLibrary();
    if (!library)
        return;
    using SetHandler = void (*)(void (*)(const char*, va_list));
    static const auto set = reinterpret_cast<SetHandler>(dlsym(library, "wl_log_set_handler_client"));
    if (set)
        set(WaylandLogHandler);
}

std::uintptr_t NativeWindow(SDL_Window* window)
{
    SDL_SysWMinfo info;
    if (!AskWindowSystem(window, info))
        return 0;
    switch (info.subsystem) {
    case SDL_SYSWM_X11: return static_cast<std::uintptr_t>(info.info.x11.window);
    case SDL_SYSWM_WAYLAND: return reinterpret_cast<std::uintptr_t>(info.info.wl.surface);
    default: return 0;
    }
}

} // namespace platform::sdl::target
