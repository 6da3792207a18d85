#include "platform/sdl/SdlMessageBox.h"

#include <SDL.h>

#include "platform/sdl/SdlFailure.h"
#ifdef __EMSCRIPTEN__
#include "platform/sdl/web/WebPage.h"
#endif

namespace platform::sdl {

bool SdlMessageBox::ShowError(const std::string& text, const std::string& caption)
{
#ifdef __EMSCRIPTEN__
    // SDL's box in a browser is alert(), which holds the whole page up: the
    // page shows a box of its own and the program waits for its OK.
    const bool shown = web::ShowBox(text, caption);
    if (!shown)
        lastFailure_ = "the page cannot show a box";
    window_.ResyncFocusAfterModal();
    return shown;
#else
    SDL_ClearError();
    const int shown =
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), window_.Handle());
    if (shown != 0)
        lastFailure_ = SdlFailure("the message box cannot be shown");
    window_.ResyncFocusAfterModal();
    return shown == 0;
#endif
}

} // namespace platform::sdl
