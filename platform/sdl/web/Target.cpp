// A browser's part of platform/sdl/Target.h (Emscripten), the whole list:
// the program's window is the page's canvas, its waits yield to the browser,
// and its boxes are the page's own.

#include "platform/sdl/Target.h"

#include "platform/sdl/SinkList.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include "platform/sdl/web/Offline.h"
#include "platform/sdl/web/PageKeys.h"
#include "platform/sdl/web/TouchStick.h"
#include "platform/sdl/web/WebPage.h"
#include "platform/sdl/web/CanvasSink.h"

namespace platform::sdl::target {

namespace {

// SDL's handlers put what happens on the page into its queue while the
// program waits; each one that arrives ends the wait.
int WakeOnEvent(void*, SDL_Event*)
{
    web::Wake();
    return 0;
}

bool QueueEmpty()
{
    SDL_PumpEvents();
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 0;
}

} // namespace

// A page has no file of its own: the name the page gives the program
// (Module.thisProgram).
std::string ProgramFile(const char* argv0) { return argv0 ? argv0 : "Project1"; }

void BeforeVideoStarts(const std::string&)
{
    // The page wakes the loop's waits, which yield to the browser; SDL itself
    // yields nowhere (it would on every update of its window surface).
    web::ListenToPage();
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");
    // After this visit the page plays offline too.
    web::KeepForOffline();
}

// A page's standard error is its console, which nobody looks at.
void ShowStartFailure(const std::string& text, const std::string& caption) { web::ShowBox(text, caption); }

present::PresenterChoice ChoosePresenter(const char* videoDriver, const RendererProbe& testProbe)
{
    // In a browser the picture goes onto the canvas's own pixels, with no GL:
    // a GL window would take the canvas for WebGL. No render driver asked
    // for counts.
    const RendererProbe none = [](std::string_view) { return std::optional<present::RendererStrings>(); };
    return present::ChoosePresenter("", videoDriver, testProbe ? testProbe : none,
                                    present::WaylandBuffers::NotBuilt);
}

bool WindowSurfaceNeedsGl(const char*) { return false; }

std::unique_ptr<IJoystick> MakeTouchStick() { return std::make_unique<web::WebTouchStick>(); }

// A browser's page must never be held up: the sleep yields to it.
void SleepMicroseconds(std::uint64_t us) { web::Sleep(us); }

void ClaimKeys(const KeyArray& keys) { web::ClaimKeys(keys); }

void WatchEvents(EventWatch watch)
{
    if (watch == EventWatch::On)
        SDL_AddEventWatch(WakeOnEvent, nullptr);
    else
        SDL_DelEventWatch(WakeOnEvent, nullptr);
}

void BeforeTakingEvent() { web::YieldIfDue(); }

// In a browser the events come only while the page has its turn: the waits
// yield to it until something happens on the page (SDL's own waits would
// spin), and SDL's queue holds what came meanwhile.
void WaitForEvent(SDL_Window*)
{
    if (QueueEmpty())
        web::WaitForPage(-1);
}

void WaitForEventTimeout(SDL_Window*, int ms)
{
    if (QueueEmpty())
        web::WaitForPage(ms < 0 ? 0 : ms);
}

void WaitForEventOrRefresh(SDL_Window*)
{
    if (QueueEmpty())
        web::WaitForFrameOrPage();
}

// A page behind another tab keeps the focus as far as SDL knows, but cannot
// be seen: it counts as another program in front. The browser is asked
// itself, since a window restored may bring no focus event.
bool HasInputFocus(std::uint32_t) { return web::PageInFront(); }

// A tab switch only hides and shows the page, with no focus event.
FocusSource WindowFocusSource() { return FocusSource::AlsoPageVisibility; }

// The canvas already covers the page, and full screen is the person's to
// ask for (a click or a key).
FullScreenRequest WhoAsksForFullScreen() { return FullScreenRequest::ByPerson; }

// What the browser's animation frames say; SDL knows no rate there.
int RefreshRate(int) { return web::RefreshRate(); }

// The page's canvas at its device pixels, whatever the driver: nothing else
// of ours reaches a page's screen.
constexpr SinkRow Sinks[] = {
    {"", {MakeSink<CanvasSink>}},
};

std::span<const SinkMaker> SinksFor(std::string_view videoDriver) { return RowFor(Sinks, videoDriver); }

// SDL's box in a browser is alert(), which holds the whole page up: the page
// shows a box of its own and the program waits for its OK.
bool ShowErrorBox(const std::string& text, const std::string& caption, SDL_Window*, std::string& failure)
{
    if (!web::ShowBox(text, caption)) {
        failure = "the page cannot show a box";
        return false;
    }
    return true;
}

// No window system's connection under a page.
std::string DisplayConnectionFailure(SDL_Window*) { return {}; }

void SetWaylandLog(WaylandLog) {}

// A canvas has no handle of a window system. SDL is asked all the same, as
// on the desktops, so that its error text after the question is theirs too.
std::uintptr_t NativeWindow(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window)
        SDL_GetWindowWMInfo(window, &info);
    return 0;
}

} // namespace platform::sdl::target
