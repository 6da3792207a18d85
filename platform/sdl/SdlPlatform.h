#pragma once
// The real platform: starts SDL, refuses to run without a display server, and
// makes every service of the seam. Project1's main makes one and hands its
// bundle to the application object; it shuts SDL down when destroyed.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Platform.h"
#include "platform/present/PresenterChoice.h"

namespace platform::sdl {

class SdlPlatform {
public:
    // How a subsystem of SDL is started: SDL_InitSubSystem, or a test's stand-in.
    using SubsystemStart = int (*)(std::uint32_t flags);
    // The platform's own probe of the accelerated renderers, or a test's stand-in.
    using RendererProbe = present::RendererProbe;

    // Starts SDL; the desktop will know the program as appName (window class,
    // app id). On failure Ok() is false and Error() says why. The joystick
    // is started on its own (startJoystick, when given, in place of SDL's):
    // when it cannot start, the program runs without one, and standard error
    // gets one line with the cause. probe, when given, stands in for the
    // renderer probe of the presenter choice.
    explicit SdlPlatform(const std::string& appName = "Project1", SubsystemStart startJoystick = nullptr,
                         RendererProbe probe = {});
    ~SdlPlatform();
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    bool Ok() const { return ok_; }
    const std::string& Error() const { return error_; }
    Platform Bundle();
    // Why the display's connection was lost, when the program ended because
    // it was; empty otherwise. Asked by main once the program's course is run.
    std::string DisplayLost() const;
    // The presenter chosen at start.
    const present::PresenterChoice& Choice() const { return choice_; }

private:
    struct Services;
    bool ok_ = false;
    std::string error_;
    present::PresenterChoice choice_;
    std::unique_ptr<Services> services_;
};

// Project1's main, when the platform could not start: says why on standard
// error and, on Windows (a GUI program, whose standard error goes nowhere),
// in the native message box too.
void ReportStartFailure(const std::string& title, const std::string& error);

// Whether the video driver SDL settled on is one without a screen (it falls
// back to those silently) although nobody asked for it by name.
bool IsInvisibleFallback(const char* driver, const char* requested);

} // namespace platform::sdl
