#pragma once
// One way of bringing the logical screen onto the window: where the picture
// lands between black bars, how it is scaled and how it reaches the screen.
// SdlDisplay owns one at a time: it makes it at MakeScreen (and again after a
// loss, or the CPU presenter when a GPU one breaks), hands it the whole
// logical screen at every ShowPicture with the rectangles that changed since
// the picture before (its ChangeFinder's) and its Repaint, which says whether
// the show must be whole, and asks Tie and Timing right before every
// question about the refresh (PollRefresh). Two presenters: the CPU
// presenter (CpuPresenter) scales in our own code and writes into one of its
// sinks (Sink.h: the window's own surface, a texture, our Wayland buffers);
// the GPU presenter (GpuPresenter) lets an accelerated
// renderer scale.

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/Platform.h"
#include "platform/present/PixelRect.h"
#include "platform/present/PresenterChoice.h"
#include "platform/present/Repaint.h"

namespace platform::sdl {

enum class ShowResult {
    Shown,
    NotShown, // this frame failed; the next may work
    Broken,   // the presenter cannot go on (a resource could not be made)
    Lost,     // the window system's connection cannot be used: the run ends
};

// The Wayland requests of our own buffers (WaylandSink) that a test may
// have refused, as the library refuses them when it is out of memory or has
// failed the connection, and the reading of the compositor's clock.
enum class WaylandStep { Queue, Registry, ShmPool, Buffer, FrameCallback, Feedback, Clock };

// The largest rectangle of the screen's aspect that fits the output, centred.
SDL_Rect FitCentred(int screenWidth, int screenHeight, int outputWidth, int outputHeight);

// A frame just before it goes to the screen, as the hook BeforePresent sees
// it: tests and the benchmark read it back and look at what it updates.
struct Frame {
    // A renderer before its present (the GPU presenter's, the texture sink's)
    // or a sink's surface before it is handed over; one of the two.
    SDL_Renderer* Renderer = nullptr;
    SDL_Surface* Surface = nullptr;
    // What the frame brings up to date: rectangles of the sink's surface
    // (CPU) or of the picture's texture (GPU), a space of SpaceWidth x SpaceHeight.
    const std::vector<SDL_Rect>* Updated = nullptr;
    int SpaceWidth = 0, SpaceHeight = 0;

    // What the frame holds, in RGB565; false when it cannot be read.
    bool ReadRgb565(std::vector<std::uint16_t>& pixels, int& width, int& height) const;
    // Whether the update covers its whole space (a whole repaint).
    bool Whole() const;
};

class Presenter {
public:
    virtual ~Presenter() = default;
    // The way to the screen at work (for the CPU presenter, its sink's).
    virtual present::PresenterKind Kind() const = 0;
    // Makes what it needs for a logical screen of width x height on window.
    // False when a step fails; what was made is released again.
    virtual bool Make(SDL_Window* window, int width, int height) = 0;
    // Releases everything. window is the window as it is now (nullptr when
    // it has gone, and its renderer with it).
    virtual void Release(SDL_Window* window) = 0;
    // Shows one whole logical screen (pitch in pixels) and presents it.
    // `changed`: the rectangles of the logical screen that differ from the
    // picture shown before; only those need to be brought up to date unless
    // `repaint` says the show is whole (bars included). A presenter marks in
    // it what it finds that leaves the screen stale, before it asks.
    virtual ShowResult Show(const std::uint16_t* pixels, int pitch,
                            const std::vector<present::PixelRect>& changed, present::Repaint& repaint) = 0;
    // How its shows are tied to the refresh: Free, MayWait where vsync was
    // asked for and taken (whether presents wait is measured by the display
    // component), Timed or Frames.
    virtual RefreshTie Tie() const = 0;
    // A presenter whose tie is Timed fills in the refresh's period and the
    // time to the next refresh's deadline, one tied to Frames the frames
    // begun; SdlDisplay asks right after Tie, at every PollRefresh.
    virtual void Timing(RefreshFacts& /*facts*/) {}
    // Where the picture lands in the output's real pixels.
    virtual SDL_Rect PictureRect() const = 0;

    // Called just before each frame goes to the screen.
    std::function<void(const Frame&)> BeforePresent;
};

} // namespace platform::sdl
