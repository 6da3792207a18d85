#pragma once
// What each desktop's own Target.cpp (linux/, windows/) gives the part the
// two share (desktop/Desktop.cpp), beside platform/sdl/Target.h's list.

#include <memory>

#include "platform/sdl/Sink.h"

namespace platform::sdl::target {

// The window's own surface (WindowSurfaceSink) as this desktop has SDL make
// it: on X11 straight into the native framebuffer (XShm), the fastest
// software path there, so SDL's texture framebuffer is turned off before the
// first window surface is asked for. The row of every driver not named
// otherwise starts with it.
std::unique_ptr<Sink> MakeOwnWindowSurface(const SinkOptions& options);

// Our own Wayland buffers (WaylandSink) where this build has them; nullptr
// where it has not (Windows, a Linux build without the Wayland client
// library), and the CPU presenter goes on to the next sink of the row.
std::unique_ptr<Sink> MakeOwnWaylandBuffers(const SinkOptions& options);

} // namespace platform::sdl::target
