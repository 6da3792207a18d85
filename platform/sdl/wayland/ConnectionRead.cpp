/*
 * Finishes a read already prepared on a Wayland connection: it sends queued requests, polls the
 * connection's descriptor, and then reads what came or cancels the read so another reader can
 * prepare again.
 */
#include "platform/sdl/wayland/ConnectionRead.h"

#include <poll.h>
#include <wayland-client.h>

#include <cerrno>

namespace platform::sdl {

bool ReadPrepared(wl_display* display, int timeoutMs)
{
    if (wl_display_flush(display) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display);
        return false;
    }
    pollfd fd{wl_display_get_fd(display), POLLIN, 0};
    if (poll(&fd, 1, timeoutMs) > 0)
        return wl_display_read_events(display) >= 0;
    wl_display_cancel_read(display);
    return true;
}

} // namespace platform::sdl
