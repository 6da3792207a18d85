#pragma once
// The display device on SDL2. The requested mode is provided logically: the
// window covers its whole screen (desktop full screen, so the desktop's own
// mode never changes), and the logical screen is scaled to the largest
// rectangle of the mode's aspect that fits, centred between black bars. How it
// gets there is a presenter's business (Presenter.h): the GPU presenter (an
// accelerated renderer: GL, on Windows also Direct3D; vsync asked for) where
// the choice made at start-up says so, else, and whenever a GPU step fails,
// the CPU presenter (our own sharp scaling into the first sink of the video
// driver's row that can be had: the window's own surface, a texture at the
// output's pixels, our Wayland buffers). The display
// keeps the picture it showed last (a ChangeFinder) and hands the presenter
// the rectangles that changed, so that only those are scaled and sent. It
// owns the one record of whether the next show must be whole (a Repaint):
// it marks there every reason it knows of, the presenter those only it sees,
// and both write as it answers.
//
// Made by SdlPlatform with the choice of presenter, and used by TDXDraw
// through IDisplayDevice. The window's event pump calls MarkLost when SDL
// reports that the render device was reset, RepaintWhole on an expose, a
// size change, the focus back and a render targets reset, and asks
// ConnectionFailure when SDL reports a quit.

#include <SDL.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/present/ChangeFinder.h"
#include "platform/present/LogicalScreen.h"
#include "platform/present/PresenterChoice.h"
#include "platform/present/Repaint.h"
#include "platform/sdl/GpuPresenter.h"
#include "platform/sdl/Presenter.h"
#include "platform/sdl/SdlWindow.h"

namespace platform::sdl {

class SdlDisplay : public IDisplayDevice {
public:
    // window gives the main window's handle, or nullptr while there is none.
    explicit SdlDisplay(std::function<SDL_Window*()> window, present::PresenterChoice choice = {});
    ~SdlDisplay() override;
    SdlDisplay(const SdlDisplay&) = delete;
    SdlDisplay& operator=(const SdlDisplay&) = delete;

    OpenResult Open() override;
    // Every size the screen can show at 16 bits: the usual ones, the
    // desktop's and the display's own modes.
    std::vector<DisplayMode> Modes() override;
    bool SetMode(const DisplayMode& mode) override;
    bool MakeScreen() override;
    bool MakeSurface(int width, int height) override;
    bool ScreenLost() override { return lost_; }
    bool RestoreScreen() override;
    void ClearScreen() override;
    bool ShowPicture(const std::uint16_t* pixels, int pitch, int width, int height, int x, int y) override;
    // Reads the facts Refresh() gives: how the presenter at work is tied to
    // the refresh (its Tie: the CPU presenter on a window surface asks for no
    // vsync) and the timing it reports (its Timing), the reported rate, and a
    // path that changes with every new presenter, output size and monitor
    // (counted here). TDXDraw calls it right before each Refresh().
    void PollRefresh() override;
    RefreshFacts Refresh() override { return facts_; }
    // The refresh rate in Hz the system reports, 0 when unknown.
    int RefreshRate();
    int PixelsPerInch() override;
    void Close() override;

    std::string LastFailure() override { return lastFailure_; }

    // The renderer (or the whole device) is gone; the next restore makes it again.
    void MarkLost() { lost_ = true; }
    // The screen may not hold the last picture (exposed, resized, the focus
    // back, render targets reset): the next picture is shown whole, bars too.
    void RepaintWhole();
    // Whether the next show is whole, and why; for tests.
    const present::Repaint& NextRepaint() const { return repaint_; }

    // The presenter chosen at start-up; the one at work may be the CPU
    // presenter after a GPU failure.
    const present::PresenterChoice& Choice() const { return choice_; }
    // For tests and the benchmark: which way to the screen is at work, where
    // the picture lands in the output's real pixels, a hook just before each
    // present (to read the frame back), and a GPU or Wayland step to refuse
    // (asked when the presenter is made and as it shows).
    std::optional<present::PresenterKind> ActivePresenter() const;
    const Presenter* ActivePresenterObject() const { return presenter_.get(); }
    SDL_Rect PictureRect() const;
    std::function<void(const Frame&)> BeforePresent;
    std::function<bool(GpuStep)> RefuseGpuStep;
    std::function<bool(WaylandStep)> RefuseWaylandStep;
    // Why the window system's connection can no longer be used, as our own
    // requests on it found (a Wayland request refused, or the connection
    // failed under our buffers); empty while it is sound. When it is found,
    // a quit is pushed, as SDL does when it finds the connection broken.
    const std::string& ConnectionFailure() const { return connectionFailure_; }

private:
    // Our own requests found the connection unusable: the run ends.
    bool ConnectionLost(const std::string& cause);
    SDL_Window* Window() const { return window_ ? window_() : nullptr; }
    int DisplayIndex() const;
    void DestroyScreen();
    bool MakePresenter(present::PresenterClass kind);
    // Puts the window over its whole screen in the desktop's full screen;
    // Again: the window was made anew under SDL, which thinks it is there.
    enum class Ask { First, Again };
    bool CoverScreen(SDL_Window* window, Ask ask);
    bool Present(const std::uint16_t* pixels, int pitch);
    // The screen may not hold the last picture: the next show is whole, and
    // the path to the screen is asked anew.
    void ScreenStale(present::Stale why);
    // Records the cause of a failing call and returns false, for `return Fail(...)`.
    bool Fail(std::string cause);

    std::function<SDL_Window*()> window_;
    present::PresenterChoice choice_;
    std::optional<DisplayMode> mode_;
    std::unique_ptr<Presenter> presenter_;
    // The picture shown last, to find what changed; none without a screen.
    std::optional<present::ChangeFinder> finder_;
    // Whether the next show repaints the whole screen, and why.
    present::Repaint repaint_;
    // The logical screen, kept here: a picture smaller than the screen leaves
    // the rest as it was.
    present::LogicalScreen logical_;
    bool lost_ = false;
    std::string lastFailure_;
    std::string connectionFailure_;
    // What the path to the screen was when last asked.
    std::uint32_t path_ = 0;
    // What the last PollRefresh read.
    RefreshFacts facts_;
    SDL_Rect pathPicture_{0, 0, 0, 0};
    int pathDisplay_ = -1;
};

} // namespace platform::sdl
