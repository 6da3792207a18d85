#pragma once
// The SDL side of the seam's message box: SDL's simple error box over the
// program's window. SdlPlatform makes
// it beside the window; the default exception display and the start failure
// show their boxes through it.

#include <string>

#include "platform/Platform.h"
#include "platform/sdl/SdlWindow.h"

namespace platform::sdl {

class SdlMessageBox : public IMessageBox {
public:
    explicit SdlMessageBox(SdlWindow& window) : window_(window) {}
    bool ShowError(const std::string& text, const std::string& caption) override;
    std::string LastFailure() override { return lastFailure_; }

private:
    SdlWindow& window_;
    std::string lastFailure_;
};

} // namespace platform::sdl
