#pragma once
// What differs between the targets the SDL binding is built for: this list
// of functions, and nothing else. Every target defines each of them, and the
// build compiles only that target's files (platform/CMakeLists.txt), so the
// binding's shared files call them and never ask which target they are on:
//
//   Linux (X11, Wayland)    linux/Target.cpp    and desktop/Desktop.cpp
//   Windows                 windows/Target.cpp  and desktop/Desktop.cpp
//
// desktop/Desktop.cpp holds what the two desktops do alike (a window of the
// window system, SDL's own waits and box); the target's own file holds the
// rest. A new target is one more folder defining the whole list, and a line
// in the build. Each function says who calls it and when.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/Platform.h"
#include "platform/present/PresenterChoice.h"
#include "platform/sdl/Sink.h"

struct SDL_Window;

namespace platform::sdl {

namespace target {

// ---- the program's start -------------------------------------------------------

// The program's own file, for the application's title; argv0 (or
// "Project1") where the target cannot tell. Called by main, first.
std::string ProgramFile(const char* argv0);

// What the target sets before SDL starts its video: how the desktop knows
// the program (appName). Called once by SdlPlatform, before SDL_Init.
void BeforeVideoStarts(const std::string& appName);

// The start failure where someone sees it (standard error has it already):
// a GUI program's box; nothing where standard error is seen.
// Called by ReportStartFailure, also when SDL could not start.
void ShowStartFailure(const std::string& text, const std::string& caption);

// ---- the presenter choice, before the window exists (SdlPlatform) ---------------

// present::ChoosePresenter with what this target offers: the render driver
// asked for (SDL_RENDER_DRIVER), the target's own probe of the accelerated
// drivers (testProbe, when given, stands in for it) and whether our own
// Wayland buffers are built.
using present::RendererProbe;
present::PresenterChoice ChoosePresenter(const char* videoDriver, const RendererProbe& testProbe);

// Whether the window must be made for GL even when no GPU presenter is
// chosen: where the video driver's row of the list of ways to the screen
// (SinksFor) holds the texture sink, as where SDL's window surface is only
// a stand-in (Wayland, KMSDRM).
bool WindowSurfaceNeedsGl(const char* videoDriver);

// ---- the services (SdlPlatform makes them once SDL has started) -----------------

// A sleep of at least us microseconds, for the pacer (SdlClock).
void SleepMicroseconds(std::uint64_t us);

// ---- the window (SdlWindow) ----------------------------------------------------

// The window's waits for the next event in SDL's queue (IWindow's WaitEvent,
// WaitEventTimeout and WaitEventOrRefresh), window being SdlWindow's own:
// for ever; at most ms milliseconds; until the next refresh begins, where
// the target says when that is, else at most 16 ms.
void WaitForEvent(SDL_Window* window);
void WaitForEventTimeout(SDL_Window* window, int ms);
void WaitForEventOrRefresh(SDL_Window* window);

// Whether the window has the keyboard in front of the person, from its SDL
// window flags. Asked by SdlWindow::HasFocus on a target with a window
// system.
bool HasInputFocus(std::uint32_t windowFlags);

// ---- the display (SdlDisplay) --------------------------------------------------

// The refresh rate in Hz of the display the window is on (display: SDL's
// index), 0 when unknown. Asked by SdlDisplay before each tick.
int RefreshRate(int display);

// The CPU presenter's sinks on this target for an SDL video driver, best
// first: that driver's row of the list of ways to the screen (SinkList.h;
// the desktops' list is desktop/Desktop.cpp's).
// SdlDisplay asks when it makes the CPU presenter, where no GPU presenter is
// chosen and when a GPU step fails.
std::span<const SinkMaker> SinksFor(std::string_view videoDriver);

// The message box (SdlMessageBox::ShowError) over window, when there is
// one: false with the cause in failure when it cannot be shown.
bool ShowErrorBox(const std::string& text, const std::string& caption, SDL_Window* window,
                  std::string& failure);

// ---- the window system's connection --------------------------------------------

// Why the connection under window failed; empty while it is sound or when
// the window system gives no way to tell. SDL 2.26 on Wayland turns a
// compositor that went away into an ordinary quit; SdlWindow asks this when
// the quit comes, so that a lost display is told from a request to end.
// (Under X11 a lost server ends the program in Xlib.)
std::string DisplayConnectionFailure(SDL_Window* window);

// The Wayland client library writes its own complaints to standard error;
// while SDL looks for a display it would say "error: XDG_RUNTIME_DIR is
// invalid or not set in the environment." on a machine without any, before
// the program's own line. SdlPlatform holds them back (Hold) while SDL
// starts and lets them through (Pass) once it has: a lost connection is
// said by the program itself anyway. Nothing where the library is absent.
enum class WaylandLog { Hold, Pass };
void SetWaylandLog(WaylandLog log);

// The window system's own handle under window (an X11 window, a Wayland
// surface, a Windows window); it changes when SDL makes the window again.
// 0 when it cannot be told. Asked by SdlDisplay around making a presenter.
std::uintptr_t NativeWindow(SDL_Window* window);

} // namespace target
} // namespace platform::sdl
