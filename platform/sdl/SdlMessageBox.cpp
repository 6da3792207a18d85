/*
 * Shows an error box over the window, keeping SDL's failure text when it cannot, then has the
 * window recheck its focus.
 */
#include "platform/sdl/SdlMessageBox.h"

#include "platform/sdl/Target.h"

namespace platform::sdl {

bool SdlMessageBox::ShowError(const std::string& text, const std::string& caption)
{
    std::string failure;
    const bool shown = target::ShowErrorBox(text, caption, window_.Handle(), failure);
    if (!shown)
        lastFailure_ = failure;
    window_.ResyncFocusAfterModal();
    return shown;
}

} // namespace platform::sdl
