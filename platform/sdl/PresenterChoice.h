#pragma once
// Which way the SDL display brings its picture to the screen, decided once,
// before the window exists (a GL renderer needs a window made for GL).
// SdlPlatform calls ChoosePresenter when SDL has started; SdlDisplay builds
// the presenter chosen and falls back to the processor's own path when a GPU
// step fails. Plain functions: the probe of the GL renderer is handed in.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform::sdl {

enum class PresenterKind {
    Cpu, // our own scaling straight into the window's own surface
    Gpu, // an accelerated renderer scales, presents wait for the vertical blank
};

struct PresenterChoice {
    PresenterKind Kind = PresenterKind::Cpu;
    // The SDL render driver of the GPU presenter: "opengl" or "opengles2".
    std::string Driver;
};

// What a GL renderer says it is (GL_RENDERER and GL_VENDOR).
struct GlStrings {
    std::string Renderer;
    std::string Vendor;
};

// Whether the strings name a rasteriser that runs on the processor (Mesa's
// llvmpipe, softpipe and swrast, zink over llvmpipe, Windows' GDI Generic and
// WARP). "Mesa" or "LLVM" alone say nothing: hardware drivers carry them too.
bool IsSoftwareRasteriser(std::string_view renderer, std::string_view vendor);

// The GL render drivers tried, best first.
inline constexpr std::string_view GpuDrivers[] = {"opengl", "opengles2"};

// The choice, in this order:
// 1. renderDriverHint (SDL_RENDER_DRIVER) "software" gives the CPU presenter,
//    "opengl" or "opengles2" the GPU presenter on that driver (any case);
// 2. the dummy and offscreen video drivers take the CPU presenter;
// 3. otherwise the first GL driver that probe can start decides: a software
//    rasteriser takes the CPU presenter (it is slower there than our own
//    scaling), anything else the GPU presenter. No GL at all: CPU.
// probe returns nothing when that driver cannot be started.
PresenterChoice ChoosePresenter(std::string_view renderDriverHint, std::string_view videoDriver,
                                const std::function<std::optional<GlStrings>(std::string_view driver)>& probe);

} // namespace platform::sdl
