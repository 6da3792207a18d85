// Windows's own part of platform/sdl/Target.h; the rest is
// desktop/Desktop.cpp.

#include "platform/sdl/Target.h"

#include "platform/sdl/RenderDrivers.h"
#include "platform/sdl/SinkList.h"
#include "platform/sdl/WindowSurfaceSink.h"
#include "platform/sdl/WindowSystem.h"
#include "platform/sdl/desktop/Desktop.h"
#include "platform/sdl/windows/Direct3DProbe.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <chrono>
#include <thread>

// Last: windows.h defines macros that clash with names of ours.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace platform::sdl::target {

std::string ProgramFile(const char* argv0)
{
    // Long paths may exceed MAX_PATH: grow until the whole name fits.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0)
            break;
        if (n < path.size()) {
            path.resize(n);
            const int bytes = WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(n), nullptr, 0,
                                                  nullptr, nullptr);
            std::string utf8(static_cast<std::size_t>(bytes), '\0');
            WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(n), utf8.data(), bytes, nullptr,
                                nullptr);
            return utf8;
        }
        path.resize(path.size() * 2);
    }
    return argv0 ? argv0 : "Project1";
}

void BeforeVideoStarts(const std::string&)
{
    // Windows shows the window at the screen's real pixels (each monitor's
    // own scale) rather than stretching a 96-dpi picture of it.
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
}

// A GUI program's standard error goes nowhere. Works without SDL started.
void ShowStartFailure(const std::string& text, const std::string& caption)
{
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), nullptr);
}

present::PresenterChoice ChoosePresenter(const char* videoDriver, const RendererProbe& testProbe)
{
    // An explicit renderer index ignores SDL's own hint, so it is read here.
    const char* renderHint = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const RendererProbe probe = [](std::string_view gpu) {
        return present::IsGlDriver(gpu) ? ProbeGl(gpu) : ProbeDirect3D(gpu);
    };
    return present::ChoosePresenter(renderHint ? renderHint : "", videoDriver, testProbe ? testProbe : probe,
                                    present::WaylandBuffers::NotBuilt, present::Direct3DThenGlDrivers);
}

void WaitForEventTimeout(SDL_Window*, int ms) { SDL_WaitEventTimeout(nullptr, ms); }

// SDL's own choice of the window's framebuffer (GDI).
std::unique_ptr<Sink> MakeOwnWindowSurface(const SinkOptions& options)
{
    return MakeSink<WindowSurfaceSink>(options);
}

// Windows has no Wayland.
std::unique_ptr<Sink> MakeOwnWaylandBuffers(const SinkOptions&) { return nullptr; }

void SleepMicroseconds(std::uint64_t us)
{
    // Windows sleeps whole milliseconds, cut down, and a sleep shorter than
    // one not at all (measured under Wine: 900 us returns at once), so the
    // pacer would give up before the refresh and show twice in one period:
    // a sleep here lasts at least what was asked.
    std::this_thread::sleep_for(std::chrono::milliseconds((us + 999) / 1000));
}

// Only Wayland's connection is looked at.
std::string DisplayConnectionFailure(SDL_Window*) { return {}; }

void SetWaylandLog(WaylandLog) {}

std::uintptr_t NativeWindow(SDL_Window* window)
{
    SDL_SysWMinfo info;
    if (!AskWindowSystem(window, info))
        return 0;
    if (info.subsystem == SDL_SYSWM_WINDOWS)
        return reinterpret_cast<std::uintptr_t>(info.info.win.window);
    return 0;
}

} // namespace platform::sdl::target
