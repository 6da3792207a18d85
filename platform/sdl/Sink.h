#pragma once
// Where the CPU presenter's pixels go: one sink for each way our own scaling
// reaches the screen (the window's own surface, a texture, our Wayland
// buffers, the browser's canvas). The CPU presenter (CpuPresenter) keeps the
// course they all share: at every show it takes the sink's surface (Take),
// places the picture on it, writes what changed into it (a SurfaceWriter for
// each of the sink's buffers) and hands it over (HandOver). A sink knows
// only its surface and how that reaches the screen.
//
// Which sinks each video driver gets, best first, is one list in rows
// (SinkList.h, target::SinksFor): the CPU presenter makes the first of its
// driver's row that can be had on the window. A new way to the screen is a Sink class, with the PresenterKind
// that names it, and its place in that list.

#include <SDL.h>

#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/Platform.h"
#include "platform/present/PresenterChoice.h"
#include "platform/sdl/Presenter.h"

namespace platform::sdl {

// The surface the next picture goes into, as it is now (in the output's real
// pixels), and which of the sink's buffers it is.
struct Taken {
    SDL_Surface* Surface = nullptr; // none: the show is IfNone (why in SDL's error)
    int Buffer = 0;                 // 0 to Buffers - 1
    int Buffers = 1;                // how many the sink has now
    ShowResult IfNone = ShowResult::NotShown;
};

class Sink {
public:
    virtual ~Sink() = default;
    virtual present::PresenterKind Kind() const = 0;

    enum class Made {
        Yes,
        NotHere, // it cannot be had on this window: the next sink of the row is tried
        Failed,  // it could, but a step of making it failed: the CPU presenter fails
    };
    // Called by CpuPresenter::Make, in the row's order; what a sink that is
    // not made had made is released again.
    virtual Made Make(SDL_Window* window) = 0;
    // Releases everything. window is the window as it is now (nullptr when
    // it has gone, and any renderer with it).
    virtual void Release(SDL_Window* window) = 0;
    // At every show, first. A sink whose surface changed size gives the new
    // one; the CPU presenter then places the picture anew and writes all of it.
    virtual Taken Take() = 0;
    // Right after the picture was written into the surface taken last:
    // `written`, rectangles of that surface, is what changed there (none:
    // nothing did). beforePresent, when set, is called just before the frame
    // goes to the screen. Anything but Shown makes the next picture whole.
    virtual ShowResult HandOver(const std::vector<SDL_Rect>& written,
                                const std::function<void(const Frame&)>& beforePresent) = 0;
    // As Presenter::Tie and Presenter::Timing, which the CPU presenter hands on.
    virtual RefreshTie Tie() const = 0;
    virtual void Timing(RefreshFacts& /*facts*/) {}
};

// What a sink is made with: the steps of our Wayland buffers a test refuses.
struct SinkOptions {
    std::function<bool(WaylandStep)> RefuseWaylandStep;
};

using SinkMaker = std::unique_ptr<Sink> (*)(const SinkOptions& options);

} // namespace platform::sdl
