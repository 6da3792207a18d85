#include "platform/sdl/SdlPlatform.h"

#include <SDL.h>

#include <cstdlib>
#include <iostream>

#include "platform/sdl/SdlClock.h"
#include "platform/sdl/SdlDisplay.h"
#include "platform/sdl/SdlFailure.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlMessageBox.h"
#include "platform/sdl/SdlText.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/sdl/Target.h"

namespace platform::sdl {

bool IsInvisibleFallback(const char* driver, const char* requested)
{
    if (!driver)
        return true;
    const bool asked = requested && *requested && SDL_strcasecmp(requested, driver) == 0;
    return present::IsScreenlessDriver(driver) && !asked;
}

void ReportStartFailure(const std::string& title, const std::string& error)
{
    std::cerr << title << ": " << error << std::endl;
    target::ShowStartFailure(title + ": " + error, title);
}

struct SdlPlatform::Services {
    Services(FocusModel focus, const present::PresenterChoice& choice)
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
    NoTouchStick TouchStick;
};

SdlPlatform::SdlPlatform(const std::string& appName, SubsystemStart startJoystick, RendererProbe testProbe)
{
    target::BeforeVideoStarts(appName);
    SDL_SetHint(SDL_HINT_APP_NAME, appName.c_str());
    SDL_ClearError();
    // Whether there is a display, the program says itself.
    target::SetWaylandLog(target::WaylandLog::Hold);
    const int started = SDL_Init(SDL_INIT_VIDEO);
    target::SetWaylandLog(target::WaylandLog::Pass);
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
    const bool windowless = present::IsScreenlessDriver(driver);
    // Hints for the window and its renderer, set before the window exists
    // (how SDL makes the window's own surface is the target's sink maker's).
    // A composited desktop shows our window at its vertical blank, without tearing.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The presenter is chosen before the window exists: a GL renderer needs a
    // window made for GL (SDL would make the window again otherwise).
    const present::PresenterChoice choice = target::ChoosePresenter(driver, testProbe);
    choice_ = choice;
    services_ =
        std::make_unique<Services>(windowless ? FocusModel::SoleWindow : FocusModel::WindowSystem, choice);
    const bool gpuOnGl = choice.Class == present::PresenterClass::Gpu && present::IsGlDriver(choice.Driver);
    if (gpuOnGl && choice.Driver == "opengles2")
        services_->Window.SetForGl(SdlWindow::Gl::Es);
    else if (gpuOnGl || target::WindowSurfaceNeedsGl(driver))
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
