#pragma once
// The one read of the Wayland connection, shared by our own Wayland buffers
// (WaylandSink's pump of its own queue) and the window's wait on Wayland
// (EventWait): each prepares the read for its queue, dispatching what is
// already read for it first, and then calls this.

struct wl_display;

namespace platform::sdl {

// After wl_display_prepare_read(_queue) succeeded: sends what was asked for,
// waits at most timeoutMs (-1: no limit) for the compositor and reads what
// came, or cancels the read when the time is up or a signal came. False when
// the connection failed (the send or the read).
bool ReadPrepared(wl_display* display, int timeoutMs);

} // namespace platform::sdl
