#pragma once
// The real platform: starts SDL, refuses to run without a display server, and
// makes every service of the seam. Project1's main makes one and hands its
// bundle to the application object; it shuts SDL down when destroyed.

#include <memory>
#include <string>

#include "platform/Platform.h"

namespace platform::sdl {

class SdlPlatform {
public:
    // Starts SDL; the desktop will know the program as appName (window class,
    // app id). On failure Ok() is false and Error() says why.
    explicit SdlPlatform(const std::string& appName = "Project1");
    ~SdlPlatform();
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    bool Ok() const { return ok_; }
    const std::string& Error() const { return error_; }
    Platform Bundle();

private:
    struct Services;
    bool ok_ = false;
    std::string error_;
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
