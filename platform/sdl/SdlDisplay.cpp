#include "platform/sdl/SdlDisplay.h"

#include "platform/ModeRules.h"
#include "platform/present/LogicalScreen.h"

#include "platform/sdl/CpuPresenter.h"
#include "platform/sdl/GpuPresenter.h"
#include "platform/sdl/SdlFailure.h"
#include "platform/sdl/Target.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

namespace platform::sdl {

using present::ClipTo;
using present::PixelRect;
using present::PresenterChoice;
using present::PresenterClass;
using present::PresenterKind;
using present::Stale;

SdlDisplay::SdlDisplay(std::function<SDL_Window*()> window, PresenterChoice choice)
    : window_(std::move(window)), choice_(std::move(choice))
{
}

SdlDisplay::~SdlDisplay() { Close(); }

bool SdlDisplay::Fail(std::string cause)
{
    lastFailure_ = std::move(cause);
    return false;
}

int SdlDisplay::DisplayIndex() const
{
    SDL_Window* window = Window();
    const int index = window ? SDL_GetWindowDisplayIndex(window) : 0;
    return index < 0 ? 0 : index;
}

OpenResult SdlDisplay::Open()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        Fail("SDL's video is not started");
        return OpenResult::CannotCreate;
    }
    if (!Window()) {
        Fail("there is no window");
        return OpenResult::CannotCreate;
    }
    return OpenResult::Ok;
}

std::vector<DisplayMode> SdlDisplay::Modes()
{
    std::vector<DisplayMode> modes(std::begin(UsualModes), std::end(UsualModes));
    const int display = DisplayIndex();
    SDL_DisplayMode m;
    if (SDL_GetDesktopDisplayMode(display, &m) == 0)
        modes.push_back({m.w, m.h, 16});
    const int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i)
        if (SDL_GetDisplayMode(display, i, &m) == 0)
            modes.push_back({m.w, m.h, 16});
    std::sort(modes.begin(), modes.end(), [](const DisplayMode& a, const DisplayMode& b) {
        return std::tie(a.Width, a.Height, a.BitCount) < std::tie(b.Width, b.Height, b.BitCount);
    });
    modes.erase(std::unique(modes.begin(), modes.end()), modes.end());
    return modes;
}

bool SdlDisplay::SetMode(const DisplayMode& mode)
{
    SDL_Window* window = Window();
    if (!window)
        return Fail("there is no window");
    if (std::string why = ModeRefusal(mode); !why.empty())
        return Fail(std::move(why));
    if (!CoverScreen(window, Ask::First))
        return Fail(SdlFailure(ModeName(mode) + ": the window cannot cover the screen"));
    mode_ = mode;
    return true;
}

bool SdlDisplay::CoverScreen(SDL_Window* window, Ask ask)
{
    // Cover the screen first, so that the window is right even where no
    // window manager carries out the full-screen request.
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(DisplayIndex(), &bounds) == 0) {
        SDL_SetWindowPosition(window, bounds.x, bounds.y);
        SDL_SetWindowSize(window, bounds.w, bounds.h);
    }
    SDL_ClearError();
    // SDL asks nothing of a window it believes full screen already.
    if (ask == Ask::Again)
        SDL_SetWindowFullscreen(window, 0);
    return SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
}

bool SdlDisplay::MakeScreen()
{
    DestroyScreen();
    SDL_Window* window = Window();
    if (!window)
        return Fail("there is no window");
    int width = 0, height = 0;
    if (mode_) {
        width = mode_->Width;
        height = mode_->Height;
    } else {
        SDL_GetWindowSize(window, &width, &height);
    }
    if (width <= 0 || height <= 0)
        return Fail("the window has no size");
    logical_.Make(width, height);
    finder_.emplace(width, height);
    repaint_ = present::Repaint();
    // Whatever fails on the GPU path, the CPU presenter shows the same picture.
    if (!(choice_.Class == PresenterClass::Gpu && MakePresenter(PresenterClass::Gpu)) &&
        !MakePresenter(PresenterClass::Cpu)) {
        DestroyScreen();
        return false; // MakePresenter said why
    }
    lost_ = false;
    return true;
}

bool SdlDisplay::MakePresenter(PresenterClass kind)
{
    SDL_Window* window = Window();
    if (presenter_) {
        presenter_->Release(window);
        presenter_.reset();
    }
    std::unique_ptr<Presenter> made;
    if (kind == PresenterClass::Gpu) {
        made = std::make_unique<GpuPresenter>(choice_.Driver, RefuseGpuStep);
    } else {
        const char* video = SDL_GetCurrentVideoDriver();
        made = std::make_unique<CpuPresenter>(target::SinksFor(video ? video : ""),
                                              SinkOptions{RefuseWaylandStep});
    }
    made->BeforePresent = [this](const Frame& frame) {
        if (BeforePresent)
            BeforePresent(frame);
    };
    SDL_ClearError();
    const std::uintptr_t native = target::NativeWindow(window);
    if (!made->Make(window, logical_.Width(), logical_.Height())) {
        // Make has released what it made.
        return Fail(SdlFailure(kind == PresenterClass::Gpu ? "the GPU presenter cannot be made"
                                                           : "the CPU presenter cannot be made"));
    }
    presenter_ = std::move(made);
    // A new way to the screen, on the monitor the window is on; its picture
    // is placed at its first show (PollRefresh).
    ++path_;
    pathPicture_ = presenter_->PictureRect();
    pathDisplay_ = DisplayIndex();
    // A renderer that needed other GL attributes has made the window again,
    // and SDL does not ask the new one for full screen: ask again.
    if (mode_ && target::NativeWindow(window) != native)
        CoverScreen(window, Ask::Again);
    repaint_.Mark(Stale::NewPresenter);
    return true;
}

bool SdlDisplay::MakeSurface(int width, int height)
{
    if (std::string why = SurfaceRefusal(width, height); !why.empty())
        return Fail(std::move(why));
    return true;
}

void SdlDisplay::DestroyScreen()
{
    if (presenter_) {
        presenter_->Release(Window());
        presenter_.reset();
    }
    logical_.Drop();
    finder_.reset();
}

bool SdlDisplay::RestoreScreen()
{
    if (!MakeScreen()) {
        lost_ = true;
        return false;
    }
    return true;
}

void SdlDisplay::ClearScreen()
{
    logical_.Clear();
    ScreenStale(Stale::Cleared);
}

void SdlDisplay::RepaintWhole() { ScreenStale(Stale::WindowChanged); }

void SdlDisplay::ScreenStale(Stale why)
{
    // Shown again, resized, back in front: whether presents wait for the
    // refresh may have changed with it (a compositor sends no frame
    // callbacks to a hidden window).
    ++path_;
    repaint_.Mark(why);
}

// Shows a whole logical screen through the presenter at work, bringing up to
// date only what changed since the last picture; a GPU presenter that breaks
// hands over to the CPU presenter for this frame on.
bool SdlDisplay::Present(const std::uint16_t* pixels, int pitch)
{
    SDL_ClearError();
    ShowResult result = presenter_->Show(pixels, pitch, finder_->Find(pixels, pitch), repaint_);
    if (result == ShowResult::Broken && presenter_->Kind() == PresenterKind::Gpu) {
        if (!MakePresenter(PresenterClass::Cpu)) {
            lost_ = true;
            return false;
        }
        result = presenter_->Show(pixels, pitch, finder_->Find(pixels, pitch), repaint_);
    }
    if (result == ShowResult::Lost) {
        ScreenStale(Stale::ShowFailed);
        return ConnectionLost(SDL_GetError());
    }
    // What failed may have left the screen half new: the next one goes whole.
    if (result != ShowResult::Shown) {
        ScreenStale(Stale::ShowFailed);
        return Fail(SdlFailure("the picture cannot be shown"));
    }
    repaint_.Shown();
    return true;
}

bool SdlDisplay::ConnectionLost(const std::string& cause)
{
    if (connectionFailure_.empty()) {
        connectionFailure_ = cause.empty() ? "the window system's connection failed" : cause;
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
    return Fail(connectionFailure_);
}

bool SdlDisplay::ShowPicture(const std::uint16_t* pixels, int pitch, int width, int height, int x, int y)
{
    const present::ScreenState state = present::StateOf(lost_, presenter_ && finder_);
    if (std::string why = logical_.Refusal(state, pixels, width, height); !why.empty())
        return Fail(std::move(why));
    const present::LogicalScreen::Shown shown = logical_.Over(pixels, pitch, width, height, x, y);
    return Present(shown.Pixels, shown.Pitch);
}

void SdlDisplay::PollRefresh()
{
    if (!presenter_) {
        facts_ = {RefreshTie::Free, RefreshRate(), path_};
        return;
    }
    // Another output size or another monitor is another way to the screen;
    // the place a presenter finds for the picture at its first show is not:
    // the pacer keeps the grid it laid at that show.
    const SDL_Rect picture = presenter_->PictureRect();
    const int display = DisplayIndex();
    if (!SDL_RectEquals(&picture, &pathPicture_) || display != pathDisplay_) {
        if (!SDL_RectEmpty(&pathPicture_) || display != pathDisplay_)
            ++path_;
        pathPicture_ = picture;
        pathDisplay_ = display;
    }
    facts_ = {presenter_->Tie(), RefreshRate(), path_};
    presenter_->Timing(facts_);
}

std::optional<PresenterKind> SdlDisplay::ActivePresenter() const
{
    if (!presenter_)
        return std::nullopt;
    return presenter_->Kind();
}

SDL_Rect SdlDisplay::PictureRect() const
{
    return presenter_ ? presenter_->PictureRect() : SDL_Rect{0, 0, 0, 0};
}

int SdlDisplay::RefreshRate() { return target::RefreshRate(DisplayIndex()); }

int SdlDisplay::PixelsPerInch()
{
    // The program's screen is a logical one, scaled to whatever the desktop
    // is, so the monitor's physical density says nothing about it: it has the
    // nominal density of such screens.
    return 96;
}

void SdlDisplay::Close()
{
    DestroyScreen();
    if (mode_) {
        if (SDL_Window* window = Window())
            SDL_SetWindowFullscreen(window, 0);
        mode_.reset();
    }
    lost_ = false;
}

} // namespace platform::sdl
