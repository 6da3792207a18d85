#pragma once
// Which way the SDL display brings its picture to the screen. SdlPlatform
// calls ChoosePresenter once, when SDL has started and before the window
// exists (a GL renderer needs a window made for GL), and hands the choice to
// SdlDisplay, which makes that presenter at every MakeScreen and falls back
// to the CPU presenter when a GPU step fails. Which sink the CPU presenter
// writes into is not chosen here: its video driver's row of the sink list
// says (platform/sdl/Sink.h). Plain functions: the probe of the accelerated
// renderers (GL, and Direct3D on Windows) is handed in.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform::present {

// Who scales the picture: our own code on the processor (the CPU presenter,
// into the first sink of its video driver's row that can be made) or an
// accelerated renderer (the GPU presenter).
enum class PresenterClass {
    Cpu,
    Gpu, // GL, or Direct3D on Windows; vsync asked for
};

// The ways to the screen, one for each sink of the CPU presenter and one for
// the GPU presenter: what a presenter at work says it is (Presenter::Kind).
enum class PresenterKind {
    WindowSurface,  // into the window's own surface (XShm on X11, GDI on Windows)
    Texture,        // into a texture at the output's real pixels, drawn 1:1 by a GL renderer
    WaylandBuffers, // into shared-memory buffers of ours, attached to the window's wl_surface
    Gpu,            // the GPU presenter
};

// Which of the two presenters shows that way.
constexpr PresenterClass ClassOf(PresenterKind kind)
{
    return kind == PresenterKind::Gpu ? PresenterClass::Gpu : PresenterClass::Cpu;
}

struct PresenterChoice {
    PresenterClass Class = PresenterClass::Cpu;
    // The SDL render driver of the GPU presenter: one of GpuDrivers.
    std::string Driver;
};

// What an accelerated renderer says it runs on: GL_RENDERER and GL_VENDOR of
// a GL renderer; for Direct3D (Windows) the adapter's description and its PCI
// vendor id.
struct RendererStrings {
    std::string Renderer;
    std::string Vendor;
};

// Whether the strings name a rasteriser that runs on the processor (Mesa's
// llvmpipe, softpipe and swrast, zink over llvmpipe, Windows' GDI Generic and
// WARP). "Mesa" or "LLVM" alone say nothing: hardware drivers carry them too.
bool IsSoftwareRasteriser(std::string_view renderer, std::string_view vendor);

// What an accelerated render driver runs on, for the choice: nothing when
// that driver cannot be started. Each target has its own (a GL renderer on
// a hidden window; Direct3D's adapter on Windows); a test hands in a table.
using RendererProbe = std::function<std::optional<RendererStrings>(std::string_view driver)>;

// The accelerated render drivers a target tries, best first: GL's, and on
// Windows Direct3D 11 and Direct3D 9 before them (the target's own file
// hands its list to ChoosePresenter).
inline constexpr std::string_view GlDrivers[] = {"opengl", "opengles2"};
inline constexpr std::string_view Direct3DThenGlDrivers[] = {"direct3d11", "direct3d", "opengl", "opengles2"};

// Whether an SDL video driver shows nothing on any screen (dummy,
// offscreen; any case): no presenter but the CPU's, and no window system.
bool IsScreenlessDriver(std::string_view videoDriver);

// Whether the render driver is a GL one (opengl, opengles2): its window is
// made for GL and its swap interval says whether presents wait.
bool IsGlDriver(std::string_view driver);

// Whether this build has the CPU presenter's own Wayland buffers (the sink
// WaylandSink); without them the CPU presenter on Wayland draws into a
// texture that SDL's GL swap shows.
enum class WaylandBuffers { Built, NotBuilt };

// The choice, in this order:
// 1. renderDriverHint (SDL_RENDER_DRIVER) "software" gives the CPU presenter,
//    one of gpuDrivers the GPU presenter on that driver (any case);
// 2. the dummy and offscreen video drivers take the CPU presenter;
// 3. on Wayland, with our own buffers built, the CPU presenter, GPU or not:
//    SDL 2.26's GL swap there waits for the frame callback before it swaps,
//    so every GL path shows a picture a whole refresh later than our own
//    buffers handed over just before the refresh (key to screen under sway,
//    800x600: 16.7 ms against 34.0 ms for the GPU presenter), and a
//    compositor with a GPU uploads only the damaged rectangles we send;
// 4. otherwise the first of gpuDrivers that probe can start decides: a software
//    rasteriser takes the CPU presenter (it is slower there than our own
//    scaling), anything else the GPU presenter. No GL at all: CPU.
// probe returns nothing when that driver cannot be started; it is not asked
// where the choice is made before step 4.
PresenterChoice ChoosePresenter(std::string_view renderDriverHint, std::string_view videoDriver,
                                const RendererProbe& probe,
                                WaylandBuffers waylandBuffers = WaylandBuffers::NotBuilt,
                                std::span<const std::string_view> gpuDrivers = GlDrivers);

} // namespace platform::present
