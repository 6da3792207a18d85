/*
 * Sets up the program's own Wayland objects on SDL's connection: a private event queue, wrapper
 * proxies that send the display's and the surface's events to that queue, the wl_shm and
 * wp_presentation globals, and the compositor's presentation clock. Open makes these in order and
 * returns NotHere at the first failure, with the cause in SDL's error. Pump reads and dispatches
 * only this queue. Destroy releases everything, but sends no requests once the connection is dead
 * or SDL's video is shut down. Failure keeps the first cause that was reported.
 */
#include "platform/sdl/wayland/WaylandConnection.h"

#include "platform/sdl/WindowSystem.h"
#include "platform/sdl/wayland/ConnectionRead.h"

#include <SDL_syswm.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "presentation-time-client-protocol.h"

namespace platform::sdl {

namespace {

// Our clock of the kind the compositor names; nothing when it cannot be read.
std::optional<std::uint64_t> ReadClock(clockid_t clock)
{
    // The reading is in nanoseconds: 2 s and 5 ns give 2,000,000,005.
    timespec t{};
    if (clock_gettime(clock, &t) != 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(t.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(t.tv_nsec);
}

} // namespace

// A clock that cannot be read passes nothing to Readings, whose start was set by Open.
std::uint64_t WaylandConnection::Now() { return Readings.Read(ReadClock(Clock)); }

bool WaylandConnection::Fail(const std::string& cause)
{
    // Only the first cause is kept, and later failures report it again; the result is always
    // false, so callers can return Fail(...).
    if (Failure.empty())
        Failure = cause;
    SDL_SetError("%s", Failure.c_str());
    return false;
}

bool WaylandConnection::ConnectionFailed()
{
    Dead = true;
    const int error = wl_display_get_error(Display);
    // When the library has recorded no error, the text of EPIPE is used.
    return Fail(std::string("the Wayland connection failed: ") + std::strerror(error ? error : EPIPE));
}

bool WaylandConnection::Refusal(const char* what)
{
    // Unlike ConnectionFailed, this does not mark the connection dead; when no error is recorded
    // the text ends in " was refused".
    const int error = wl_display_get_error(Display);
    return Fail(std::string("the Wayland connection failed: ") + what +
                (error ? std::string(" (") + std::strerror(error) + ")" : std::string(" was refused")));
}

bool WaylandConnection::Pump(int timeoutMs)
{
    if (Broken())
        return false;
    // While events already read for our queue are waiting, preparing fails, so they are dispatched
    // first and the prepare is tried again.
    while (wl_display_prepare_read_queue(Display, Queue) != 0)
        if (wl_display_dispatch_queue_pending(Display, Queue) < 0)
            return ConnectionFailed();
    if (!ReadPrepared(Display, timeoutMs))
        return ConnectionFailed();
    // A dispatch that succeeds gives true; one that fails marks the connection dead and gives
    // false.
    return wl_display_dispatch_queue_pending(Display, Queue) >= 0 || ConnectionFailed();
}

Sink::Made WaylandConnection::Open(SDL_Window* window, std::function<bool(WaylandStep)> refuse)
{
    if (!window)
        return Sink::Made::NotHere;
    SDL_SysWMinfo info;
    if (!AskWindowSystem(window, info) || info.subsystem != SDL_SYSWM_WAYLAND) {
        SDL_SetError("not a Wayland window");
        return Sink::Made::NotHere;
    }
    WaylandConnection* const wl = this;
    wl->Refuse = std::move(refuse);
    wl->Window = window;
    wl->Display = info.info.wl.display;
    wl->Surface = info.info.wl.surface;
    // Whatever fails from here on (no wl_shm, a request the library
    // refused), the buffers cannot be had here: the texture shows the same
    // picture. A connection that has failed fails under SDL's own requests
    // too, and SDL ends the run for it.
    if (wl_display_get_error(wl->Display) != 0) {
        wl->ConnectionFailed();
        return Sink::Made::NotHere;
    }
    // Each step asks Refused first, and a refused step takes the same path as a null from the
    // library.
    wl->Queue = wl->Refused(WaylandStep::Queue) ? nullptr : wl_display_create_queue(wl->Display);
    if (!wl->Queue) {
        wl->Refusal("no event queue of our own");
        return Sink::Made::NotHere;
    }
    // Objects made through these wrappers send their events to Queue, so SDL's own dispatch never
    // runs our listeners.
    wl->DisplayOnQueue = static_cast<wl_display*>(wl_proxy_create_wrapper(wl->Display));
    wl->SurfaceOnQueue = static_cast<wl_surface*>(wl_proxy_create_wrapper(wl->Surface));
    if (!wl->DisplayOnQueue || !wl->SurfaceOnQueue) {
        wl->Refusal("no wrapper for our event queue");
        return Sink::Made::NotHere;
    }
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wl->DisplayOnQueue), wl->Queue);
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wl->SurfaceOnQueue), wl->Queue);
    // Whether the surface takes damage in buffer coordinates depends on the surface's version.
    wl->DamageBuffer = wl_proxy_get_version(reinterpret_cast<wl_proxy*>(wl->Surface)) >=
                       WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION;

    static const wl_registry_listener globals = {
        [](void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
            auto* wl = static_cast<WaylandConnection*>(data);
            // Only the first wl_shm is bound; ShmOffered tells a failed bind apart from a
            // compositor that offered none.
            if (std::strcmp(interface, wl_shm_interface.name) == 0 && !wl->Shm) {
                wl->Shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
                wl->ShmOffered = true;
            } else if (std::strcmp(interface, wp_presentation_interface.name) == 0 && !wl->Presentation)
                wl->Presentation = static_cast<wp_presentation*>(
                    wl_registry_bind(registry, name, &wp_presentation_interface, 1));
        },
        [](void*, wl_registry*, std::uint32_t) {},
    };
    // The registry is made through the wrapper, so the compositor's globals arrive on our queue.
    wl->Registry = wl->Refused(WaylandStep::Registry) ? nullptr : wl_display_get_registry(wl->DisplayOnQueue);
    if (!wl->Registry) {
        wl->Refusal("no registry of the compositor's globals");
        return Sink::Made::NotHere;
    }
    wl_registry_add_listener(wl->Registry, &globals, wl);
    // The roundtrip returns after the compositor has announced its globals and the listener has
    // bound them.
    if (wl_display_roundtrip_queue(wl->Display, wl->Queue) < 0) {
        wl->ConnectionFailed();
        return Sink::Made::NotHere;
    }
    if (!wl->Shm) {
        if (wl->ShmOffered)
            wl->Refusal("no binding of the compositor's shared-memory buffers (wl_shm)");
        else
            SDL_SetError("the compositor offers no shared-memory buffers (wl_shm)");
        return Sink::Made::NotHere;
    }
    if (wl->Presentation) {
        static const wp_presentation_listener clock = {
            [](void* data, wp_presentation*, std::uint32_t id) {
                static_cast<WaylandConnection*>(data)->Clock = static_cast<clockid_t>(id);
            },
        };
        wp_presentation_add_listener(wl->Presentation, &clock, wl);
        // Its clock is told right after the bind.
        if (wl_display_roundtrip_queue(wl->Display, wl->Queue) < 0) {
            wl->ConnectionFailed();
            return Sink::Made::NotHere;
        }
    }
    // A clock we cannot read gives no times to lay a grid with: the shows
    // wait for the frame callbacks then, on the monotonic clock (which the
    // frame callbacks' times are read against anyway).
    std::optional<std::uint64_t> ns = wl->Refused(WaylandStep::Clock) ? std::nullopt : ReadClock(wl->Clock);
    // On the fallback to the monotonic clock, Timing is not told that presentation is offered.
    if (!ns) {
        wl->Clock = CLOCK_MONOTONIC;
        ns = ReadClock(wl->Clock);
    } else {
        wl->Timing.OffersPresentation(wl->Presentation != nullptr);
    }
    // If even the monotonic clock cannot be read, the readings start from 0.
    wl->Readings = present::ClockReadings(ns.value_or(0));
    return Sink::Made::Yes;
}

void WaylandConnection::Destroy()
{
    // After SDL has closed the connection the proxies are gone with it;
    // on a failed connection, requests are no longer sent.
    const bool gone = Dead || (Display && SDL_WasInit(SDL_INIT_VIDEO) == 0);
    if (!gone) {
        for (Callback& c : Callbacks)
            wl_callback_destroy(c.Handle);
        for (Feedback& f : Feedbacks)
            wp_presentation_feedback_destroy(f.Handle);
    }
    Callbacks.Clear();
    Feedbacks.Clear();
    DropBuffers();
    if (!gone) {
        if (Presentation)
            wp_presentation_destroy(Presentation);
        if (Shm)
            wl_shm_destroy(Shm);
        if (Registry)
            wl_registry_destroy(Registry);
        if (SurfaceOnQueue)
            wl_proxy_wrapper_destroy(SurfaceOnQueue);
        if (DisplayOnQueue)
            wl_proxy_wrapper_destroy(DisplayOnQueue);
        if (Queue)
            wl_event_queue_destroy(Queue);
    }
    // Every pointer is nulled, so another Destroy finds nothing to release and sends no request.
    Presentation = nullptr;
    Shm = nullptr;
    Registry = nullptr;
    SurfaceOnQueue = nullptr;
    DisplayOnQueue = nullptr;
    Queue = nullptr;
    Display = nullptr;
    Surface = nullptr;
    Window = nullptr;
}

} // namespace platform::sdl
