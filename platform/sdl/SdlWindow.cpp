/*
 * Makes the program's one SDL window and turns SDL events into the seam's. Create builds it
 * hidden, trying a GL window first when SetForGl asked for one, then a plain one. PollEvent drains
 * SDL's queue through Translate until an event the seam uses turns up, after first reporting any
 * focus change left pending by ResyncFocusAfterModal. reportedFocus_ holds the focus last
 * reported, so gained and lost events come only on real changes, and OnScreenStale fires whenever
 * the shown picture may be gone.
 */
#include "platform/sdl/SdlWindow.h"

#include <SDL.h>

#include "assets/Assets.h"
#include "platform/VirtualKeys.h"
#include "platform/sdl/SdlFailure.h"
#include "platform/sdl/Target.h"

namespace platform::sdl {

namespace {

// The compiled-in icon on the window, for task bars and window switchers. A
// window without it still works, so a failure here is not reported.
void SetProgramIcon(SDL_Window* window)
{
    const auto icon = assets::WindowIcon();
    // The 1 hands the memory stream to SDL, which closes it after loading.
    SDL_Surface* surface = SDL_LoadBMP_RW(SDL_RWFromConstMem(icon.data(), static_cast<int>(icon.size())), 1);
    if (!surface)
        return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}
} // namespace

SdlWindow::~SdlWindow() { Destroy(); }

bool SdlWindow::Create(const WindowSettings& settings)
{
    // Real pixels on HiDPI screens: the display lays the picture out by the
    // renderer's output size.
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.Borderless)
        flags |= SDL_WINDOW_BORDERLESS;
    // Cleared so the SdlFailure text below holds only what these window calls left.
    SDL_ClearError();
    // Set before SDL_CreateWindow so the GL window is made with an ES 2.0 context's attributes.
    if (gl_ == Gl::Es) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    }
    if (gl_ != Gl::None)
        window_ = SDL_CreateWindow(settings.Title.c_str(), settings.Left, settings.Top, settings.ClientWidth,
                                   settings.ClientHeight, flags | SDL_WINDOW_OPENGL);
    // Reached when no GL was asked for or the GL window failed; the same settings are tried
    // without GL.
    if (!window_)
        window_ = SDL_CreateWindow(settings.Title.c_str(), settings.Left, settings.Top, settings.ClientWidth,
                                   settings.ClientHeight, flags);
    if (!window_) {
        lastFailure_ = SdlFailure("the window cannot be made");
        return false;
    }
    // Kept so events for other windows, such as a message box, can be told apart and dropped.
    windowId_ = SDL_GetWindowID(window_);
    SetProgramIcon(window_);
    return true;
}

void SdlWindow::Show()
{
    if (!window_)
        return;
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
}

void SdlWindow::Destroy()
{
    if (!window_)
        return;
    SDL_DestroyWindow(window_);
    window_ = nullptr;
}

bool SdlWindow::HasFocus()
{
    if (!window_)
        return false;
    const Uint32 flags = SDL_GetWindowFlags(window_);
    // With no window system, being shown stands for having the focus.
    if (focusModel_ == FocusModel::SoleWindow)
        return (flags & SDL_WINDOW_SHOWN) != 0;
    return target::HasInputFocus(flags);
}

void SdlWindow::ResyncFocusAfterModal()
{
    // Pumped first so the focus events the modal box caused are already queued; the filter then
    // deletes only this window's gained and lost events, since returning 0 drops an event.
    SDL_PumpEvents();
    SDL_FilterEvents(
        [](void* self, SDL_Event* e) -> int {
            const auto* window = static_cast<SdlWindow*>(self);
            if (e->type == SDL_WINDOWEVENT && e->window.windowID == window->windowId_ &&
                (e->window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                 e->window.event == SDL_WINDOWEVENT_FOCUS_LOST))
                return 0;
            return 1;
        },
        this);
    focusResync_ = true;
}

bool SdlWindow::PollEvent(Event& event)
{
    // The pending check reports at most one event, and only if the real focus differs from the
    // last one reported. A box that took the focus and gave it back leaves both true, so nothing
    // is reported.
    if (focusResync_) {
        focusResync_ = false;
        const bool focus = HasFocus();
        if (focus != reportedFocus_) {
            reportedFocus_ = focus;
            if (focus)
                ReportScreenStale();
            event = Event{focus ? EventKind::FocusGained : EventKind::FocusLost};
            return true;
        }
    }
    SDL_Event in;
    // Events that Translate declines are discarded and the loop goes on to the next.
    while (SDL_PollEvent(&in)) {
        if (Translate(in, event))
            return true;
    }
    return false;
}

void SdlWindow::WaitEvent() { target::WaitForEvent(window_); }

void SdlWindow::WaitEventTimeout(int ms) { target::WaitForEventTimeout(window_, ms); }

void SdlWindow::WaitEventOrRefresh() { target::WaitForEventOrRefresh(window_); }

bool SdlWindow::Translate(const SDL_Event& in, Event& out)
{
    switch (in.type) {
    // The first nonempty cause is kept: the display's own finding comes first, then the target's
    // check of the window's connection.
    case SDL_QUIT:
        // A compositor that went away reads as a quit; it is a failure.
        if (displayLost_.empty() && ConnectionFailure)
            displayLost_ = ConnectionFailure();
        if (displayLost_.empty())
            displayLost_ = target::DisplayConnectionFailure(window_);
        out = Event{EventKind::Quit};
        return true;
    case SDL_RENDER_TARGETS_RESET:
        // Only what render targets held is gone: drawing the frame again,
        // whole, fills them anew.
        ReportScreenStale();
        out = Event{EventKind::Repaint};
        return true;
    case SDL_RENDER_DEVICE_RESET:
        if (OnSurfacesLost)
            OnSurfacesLost();
        out = Event{EventKind::SurfacesLost};
        return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Key events for other windows are ignored.
        if (in.key.windowID != windowId_)
            return false;
        // The loop needs only what closes the window; the keyboard itself is
        // read as a whole at every tick.
        out = Event{in.type == SDL_KEYDOWN ? EventKind::KeyDown : EventKind::KeyUp};
        // Only F4 is named, with Alt alongside, so the loop can act on Alt+F4; every other key has
        // Key 0.
        out.Key = in.key.keysym.scancode == SDL_SCANCODE_F4 ? vk::F4 : 0;
        out.Alt = (in.key.keysym.mod & KMOD_ALT) != 0;
        return true;
    case SDL_WINDOWEVENT:
        if (in.window.windowID != windowId_)
            return false;
        switch (in.window.event) {
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_SHOWN:
            // Hidden shares this case but gives no event; only Shown becomes one.
            if (in.window.event != SDL_WINDOWEVENT_SHOWN)
                return false;
            out = Event{EventKind::Shown};
            return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            // A repeated gain is dropped, so the seam sees only changes from reportedFocus_.
            if (reportedFocus_)
                return false;
            reportedFocus_ = true;
            ReportScreenStale();
            out = Event{EventKind::FocusGained};
            return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (!reportedFocus_)
                return false;
            reportedFocus_ = false;
            out = Event{EventKind::FocusLost};
            return true;
        case SDL_WINDOWEVENT_CLOSE: out = Event{EventKind::CloseRequest}; return true;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            ReportScreenStale();
            out = Event{EventKind::Repaint};
            return true;
        case SDL_WINDOWEVENT_EXPOSED:
            ReportScreenStale();
            out = Event{EventKind::Repaint};
            return true;
        default: return false;
        }
    default: return false;
    }
}

} // namespace platform::sdl
