#include "platform/sdl/wayland/EventWait.h"

#include "platform/sdl/WindowSystem.h"
#include "platform/sdl/wayland/ConnectionRead.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <wayland-client.h>

namespace platform::sdl {

namespace {

bool EventQueued() { return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0; }

wl_display* DisplayOf(SDL_Window* window)
{
    SDL_SysWMinfo info;
    if (!AskWindowSystem(window, info) || info.subsystem != SDL_SYSWM_WAYLAND)
        return nullptr;
    return info.info.wl.display;
}

} // namespace

void WaitOnWayland(SDL_Window* window, int timeoutMs)
{
    // Off Wayland, or on a connection that has failed, SDL's own wait (which
    // pumps first itself).
    wl_display* display = DisplayOf(window);
    if (!display || wl_display_get_error(display) != 0) {
        SDL_WaitEventTimeout(nullptr, timeoutMs);
        return;
    }
    SDL_PumpEvents();
    if (EventQueued())
        return;
    const Uint64 start = SDL_GetTicks64();
    for (;;) {
        int left = -1;
        if (timeoutMs >= 0) {
            const Uint64 spent = SDL_GetTicks64() - start;
            if (spent >= static_cast<Uint64>(timeoutMs))
                return;
            left = timeoutMs - static_cast<int>(spent);
        }
        // What is already read for SDL's queue is SDL's pump's to turn into
        // events; our presenter's own queue is read by the presenter.
        if (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0)
                break;
            SDL_PumpEvents();
            if (EventQueued())
                return;
            continue;
        }
        // A signal that ends the read early: SDL's pump turns a SIGTERM into a quit.
        if (!ReadPrepared(display, left))
            break;
        SDL_PumpEvents();
        if (EventQueued())
            return;
    }
    // The connection failed: SDL's pump finds it and queues a quit.
    SDL_PumpEvents();
    if (!EventQueued())
        SDL_WaitEventTimeout(nullptr, timeoutMs);
}

} // namespace platform::sdl
