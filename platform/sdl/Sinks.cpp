// The one list of which sinks each SDL video driver gets, best first.

#include <array>
#include <type_traits>

#include "platform/sdl/Sink.h"
#include "platform/sdl/TextureSink.h"
#include "platform/sdl/WindowSurfaceSink.h"
#include "platform/sdl/wayland/WaylandSink.h"
#include "platform/sdl/web/CanvasSink.h"

namespace platform::sdl {

namespace {

template <class S>
std::unique_ptr<Sink> Make(const SinkOptions& options)
{
    if constexpr (std::is_constructible_v<S, const SinkOptions&>)
        return std::make_unique<S>(options);
    else
        return std::make_unique<S>();
}

struct Row {
    std::string_view VideoDriver; // "": every driver not named above it
    std::array<SinkMaker, 3> Sinks;
};

// - in a browser: the page's canvas at its device pixels, whatever the
//   driver (nothing else of ours reaches a page's screen).
// - wayland: our own shared-memory buffers where this build has them; else,
//   and where the compositor offers none, a texture at the output's real
//   pixels (SDL's window surface there is a texture at the window's logical
//   size, stretched at an integer desktop scale); the window surface only
//   where no GL renderer can be had.
// - kmsdrm: SDL only stands a window surface in, as on Wayland.
// - every other driver (x11, windows, dummy, offscreen): the window's own
//   surface, the screen's own pixels (XShm on X11, GDI on Windows, memory).
constexpr Row SinkList[] = {
#if defined(__EMSCRIPTEN__)
    {"", {Make<CanvasSink>}},
#else
#if defined(PROJECT1_WAYLAND_BUFFERS)
    {"wayland", {Make<WaylandSink>, Make<TextureSink>, Make<WindowSurfaceSink>}},
#else
    {"wayland", {Make<TextureSink>, Make<WindowSurfaceSink>}},
#endif
    {"kmsdrm", {Make<TextureSink>, Make<WindowSurfaceSink>}},
    {"", {Make<WindowSurfaceSink>}},
#endif
};

} // namespace

std::span<const SinkMaker> SinksFor(std::string_view videoDriver)
{
    for (const Row& row : SinkList) {
        if (!row.VideoDriver.empty() && row.VideoDriver != videoDriver)
            continue;
        std::size_t count = 0;
        while (count < row.Sinks.size() && row.Sinks[count])
            ++count;
        return {row.Sinks.data(), count};
    }
    return {};
}

} // namespace platform::sdl
