#include "platform/sdl/SdlPlatform.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "platform/sdl/SdlDisplay.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlText.h"
#include "platform/sdl/SdlWindow.h"

namespace platform::sdl {

bool IsInvisibleFallback(const char* driver, const char* requested)
{
    if (!driver)
        return true;
    const bool invisible = std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
    const bool asked = requested && *requested && SDL_strcasecmp(requested, driver) == 0;
    return invisible && !asked;
}

struct SdlPlatform::Services {
    explicit Services(FocusModel focus)
        : Window(focus), MessageBox(Window), Display([this] { return Window.Handle(); })
    {
        Window.OnSurfacesLost = [this] { Display.MarkLost(); };
        Display.OnModeSet = [this](int width, int height) { Window.SetLogicalSize(width, height); };
    }
    SdlClock Clock;
    SdlWindow Window;
    SdlMessageBox MessageBox;
    SdlDisplay Display;
    SdlKeyboard Keyboard;
    SdlJoystick Joystick;
    SdlText Text;
};

SdlPlatform::SdlPlatform()
{
    // The program draws in software; this is the fastest way here to get a
    // streaming texture onto the screen.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) != 0) {
        error_ = std::string("cannot start the display: ") + SDL_GetError();
        return;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    if (IsInvisibleFallback(driver, requested)) {
        error_ = "no display server found (is DISPLAY or WAYLAND_DISPLAY set?)";
        SDL_Quit();
        return;
    }
    const bool windowless = std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0;
    services_ = std::make_unique<Services>(windowless ? FocusModel::SoleWindow : FocusModel::WindowSystem);
    ok_ = true;
}

SdlPlatform::~SdlPlatform()
{
    if (!ok_)
        return;
    services_.reset();
    SDL_Quit();
}

Platform SdlPlatform::Bundle()
{
    Services& s = *services_;
    return {s.Clock, s.Window, s.MessageBox, s.Display, s.Keyboard, s.Joystick, s.Text};
}

} // namespace platform::sdl
