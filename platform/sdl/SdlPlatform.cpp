#include "platform/sdl/SdlPlatform.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

#ifdef _WIN32
#include "platform/sdl/windows/Direct3DProbe.h"
#endif
#include "platform/sdl/DisplayConnection.h"
#include "platform/sdl/GpuPresenter.h"
#include "platform/sdl/SdlClock.h"
#include "platform/sdl/SdlDisplay.h"
#include "platform/sdl/SdlFailure.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlMessageBox.h"
#include "platform/sdl/SdlText.h"
#include "platform/sdl/SdlWindow.h"
#ifdef __EMSCRIPTEN__
#include "platform/sdl/web/Offline.h"
#include "platform/sdl/web/TouchStick.h"
#include "platform/sdl/web/WebPage.h"
#endif

namespace platform::sdl {

using present::ChoosePresenter;
using present::IsGlDriver;
using present::IsScreenlessDriver;
using present::PresenterChoice;
using present::PresenterClass;
using present::RendererStrings;

bool IsInvisibleFallback(const char* driver, const char* requested)
{
    if (!driver)
        return true;
    const bool asked = requested && *requested && SDL_strcasecmp(requested, driver) == 0;
    return IsScreenlessDriver(driver) && !asked;
}

void ReportStartFailure(const std::string& title, const std::string& error)
{
    std::cerr << title << ": " << error << std::endl;
#ifdef __EMSCRIPTEN__
    // A page's standard error is its console, which nobody looks at.
    web::ShowBox(title + ": " + error, title);
#endif
#ifdef _WIN32
    // Works without SDL started.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), (title + ": " + error).c_str(), nullptr);
#endif
}

struct SdlPlatform::Services {
    Services(FocusModel focus, const PresenterChoice& choice)
        : Window(focus), MessageBox(Window), Display([this] { return Window.Handle(); }, choice)
    {
        Window.OnSurfacesLost = [this] { Display.MarkLost(); };
        Window.OnScreenStale = [this] { Display.RepaintWhole(); };
        Window.ConnectionFailure = [this] { return Display.ConnectionFailure(); };
    }
    SdlClock Clock;
    SdlWindow Window;
    SdlMessageBox MessageBox;
    SdlDisplay Display;
    SdlKeyboard Keyboard;
    SdlJoystick Joystick;
    SdlText Text;
#ifdef __EMSCRIPTEN__
    web::WebTouchStick TouchStick;
#else
    NoTouchStick TouchStick;
#endif
};

SdlPlatform::SdlPlatform(const std::string& appName, SubsystemStart startJoystick, RendererProbe testProbe)
{
#if defined(__EMSCRIPTEN__)
    // The page wakes the loop's waits, which yield to the browser; SDL itself
    // yields nowhere (it would on every update of its window surface).
    web::ListenToPage();
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");
    // After this visit the page plays offline too.
    web::KeepForOffline();
#elif defined(_WIN32)
    // Windows shows the window at the screen's real pixels (each monitor's
    // own scale) rather than stretching a 96-dpi picture of it.
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
#else
    // The desktop knows the program by its own name: the X11 class, the
    // Wayland app id (both read when SDL starts) and lists of applications.
    setenv("SDL_VIDEO_X11_WMCLASS", appName.c_str(), 1);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", appName.c_str(), 1);
#endif
    SDL_SetHint(SDL_HINT_APP_NAME, appName.c_str());
    SDL_ClearError();
    // Whether there is a display, the program says itself.
    SetWaylandLog(WaylandLog::Hold);
    const int started = SDL_Init(SDL_INIT_VIDEO);
    SetWaylandLog(WaylandLog::Pass);
    if (started != 0) {
        error_ = SdlFailure("cannot start the display");
        return;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    if (IsInvisibleFallback(driver, requested)) {
        error_ = "no display server found (is DISPLAY or WAYLAND_DISPLAY set?)";
        SDL_Quit();
        return;
    }
    // Input that fails reads as no input: a joystick that cannot be had is
    // no reason not to start.
    SDL_ClearError();
    if ((startJoystick ? startJoystick(SDL_INIT_JOYSTICK) : SDL_InitSubSystem(SDL_INIT_JOYSTICK)) != 0)
        std::cerr << appName << ": no joystick (cause: " << SdlFailure("the joystick cannot be started")
                  << ")" << std::endl;
    const bool windowless = IsScreenlessDriver(driver);
    // Hints for the window and its renderer, set before the window exists.
    // Only X11 has a native window framebuffer (XShm), and drawing straight
    // into it is the fastest software path there; elsewhere (Wayland, KMSDRM)
    // that hint would leave SDL nothing to make the window's surface from.
    if (std::strcmp(driver, "x11") == 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A composited desktop shows our window at its vertical blank, without tearing.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The presenter is chosen before the window exists: a GL renderer needs a
    // window made for GL (SDL would make the window again otherwise). An
    // explicit renderer index ignores SDL's own hint, so it is read here.
    const char* renderHint = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
#if defined(__EMSCRIPTEN__)
    // In a browser the picture goes onto the canvas's own pixels, with no GL:
    // a GL window would take the canvas for WebGL.
    const auto probe = [](std::string_view) { return std::optional<RendererStrings>(); };
    const bool surfaceNeedsGl = false;
    renderHint = nullptr;
#elif defined(_WIN32)
    const auto probe = [](std::string_view gpu) {
        return IsGlDriver(gpu) ? ProbeGl(gpu) : ProbeDirect3D(gpu);
    };
    // Windows gives the window's own surface without GL (GDI).
    const bool surfaceNeedsGl = false;
#else
    const auto probe = [](std::string_view gl) { return ProbeGl(gl); };
    const bool surfaceNeedsGl = !windowless && std::strcmp(driver, "x11") != 0;
#endif
#ifdef PROJECT1_WAYLAND_BUFFERS
    constexpr auto waylandBuffers = present::WaylandBuffers::Built;
#else
    constexpr auto waylandBuffers = present::WaylandBuffers::NotBuilt;
#endif
    const PresenterChoice choice =
        testProbe ? ChoosePresenter(renderHint ? renderHint : "", driver, testProbe, waylandBuffers)
                  : ChoosePresenter(renderHint ? renderHint : "", driver, probe, waylandBuffers);
    choice_ = choice;
    services_ =
        std::make_unique<Services>(windowless ? FocusModel::SoleWindow : FocusModel::WindowSystem, choice);
    const bool gpuOnGl = choice.Class == PresenterClass::Gpu && IsGlDriver(choice.Driver);
    if (gpuOnGl && choice.Driver == "opengles2")
        services_->Window.SetForGl(SdlWindow::Gl::Es);
    else if (gpuOnGl || surfaceNeedsGl)
        services_->Window.SetForGl(SdlWindow::Gl::Desktop);
    ok_ = true;
}

SdlPlatform::~SdlPlatform()
{
    if (!ok_)
        return;
    services_.reset();
    SDL_Quit();
}

std::string SdlPlatform::DisplayLost() const { return services_ ? services_->Window.DisplayLost() : ""; }

Platform SdlPlatform::Bundle()
{
    Services& s = *services_;
    return {s.Clock, s.Window, s.MessageBox, s.Display, s.Keyboard, s.Joystick, s.Text, s.TouchStick};
}

} // namespace platform::sdl
