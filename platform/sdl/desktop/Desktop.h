#pragma once
// What each desktop's own Target.cpp (linux/, windows/) gives the part the
// two share (desktop/Desktop.cpp), beside platform/sdl/Target.h's list.

#include <memory>

#include "platform/sdl/Sink.h"

namespace platform::sdl::target {

// Our own Wayland buffers (WaylandSink) where this build has them; nullptr
// where it has not (Windows, a Linux build without the Wayland client
// library), and the CPU presenter goes on to the next sink of the row.
std::unique_ptr<Sink> MakeOwnWaylandBuffers(const SinkOptions& options);

} // namespace platform::sdl::target
