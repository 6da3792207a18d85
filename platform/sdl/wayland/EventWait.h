#pragma once
// The window's waits for events on a Wayland window, in place of SDL's own.
// Linux's timed wait (linux/Target.cpp, where our own Wayland buffers are
// built) calls it for each of the window's waits (WaitEvent,
// WaitEventTimeout, WaitEventOrRefresh), on the main thread, on X11 too: there
// it hands the wait to SDL.
//
// SDL 2.26's own wait on Wayland answers the first event queued while it
// waits (a key's repeat, a pointer's motion, a window event) with a
// wl_display.sync whose callback it never destroys: some fifty bytes that
// stay for each such wait, 140 kB a minute of resident memory while a key is
// held. This wait reads the connection itself and lets SDL's pump turn what
// came into events, so SDL never sees a wait of its own and asks for nothing.
//
// What it gives up: an event pushed into SDL's queue by another thread ends
// the wait only at its timeout (this program pushes none). SDL's key repeats
// come at the next pump, which is at the latest when the wait ends.

struct SDL_Window;

namespace platform::sdl {

// Returns when SDL's queue holds an event or timeoutMs have passed (-1: no
// limit). Falls back to SDL's wait when the window is not on Wayland or the
// connection has failed (SDL then ends the run with a quit).
void WaitOnWayland(SDL_Window* window, int timeoutMs);

} // namespace platform::sdl
