#pragma once
// What SDL says of the window system under a window (SDL_GetWindowWMInfo),
// asked in one place: the targets' native handles and lost connections, our
// own Wayland buffers and the wait on Wayland read it. SDL_syswm.h brings the
// window systems' own headers (X11's short macros among them), so only the
// files that read the answer include it, last.

struct SDL_SysWMinfo;
struct SDL_Window;

namespace platform::sdl {

// Fills info with what SDL knows of window's window system; false when there
// is no window or SDL cannot tell (its error says why).
bool AskWindowSystem(SDL_Window* window, SDL_SysWMinfo& info);

} // namespace platform::sdl
