#pragma once
// Whether the window system's connection under a window has failed. SDL
// 2.26 on Wayland turns a compositor that went away into an ordinary quit;
// the window asks this when the quit comes, so that a lost display is told
// from a request to end. (Under X11 a lost server ends the program in Xlib.)

#include <cstdint>
#include <string>

struct SDL_Window;

namespace platform::sdl {

// Why the connection under window failed; empty while it is sound or when
// the window system gives no way to tell.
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
// 0 when it cannot be told.
std::uintptr_t NativeWindow(SDL_Window* window);

} // namespace platform::sdl
