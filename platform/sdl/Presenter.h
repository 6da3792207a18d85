#pragma once
// One way of bringing the logical screen onto the window: the renderer, its
// textures, the layout between black bars, the present. SdlDisplay owns one
// at a time, makes it at MakeScreen and hands it the whole logical screen at
// every ShowPicture. CpuPresenter scales in our own code; GpuPresenter lets an
// accelerated renderer do it.

#include <SDL.h>

#include <cstdint>
#include <functional>

#include "platform/sdl/PresenterChoice.h"

namespace platform::sdl {

enum class ShowResult {
    Shown,
    NotShown, // this frame failed; the next may work
    Broken,   // the presenter cannot go on (a resource could not be made)
};

// The largest rectangle of the screen's aspect that fits the output, centred.
SDL_Rect FitCentred(int screenWidth, int screenHeight, int outputWidth, int outputHeight);

class Presenter {
public:
    virtual ~Presenter() = default;
    virtual PresenterKind Kind() const = 0;
    // Makes the renderer and textures for a logical screen of width x height
    // on window. False when a step fails; what was made is released again.
    virtual bool Make(SDL_Window* window, int width, int height) = 0;
    // Releases everything. window is the window as it is now (nullptr when
    // it has gone, and its renderer with it).
    virtual void Release(SDL_Window* window) = 0;
    // Shows one whole logical screen (pitch in pixels) and presents it.
    virtual ShowResult Show(const std::uint16_t* pixels, int pitch) = 0;
    // The next Show draws the bars again too.
    virtual void Invalidate() = 0;
    // Whether presents are seen to wait for the display's refresh.
    virtual bool BlocksForRefresh() const = 0;
    virtual SDL_Renderer* Renderer() const = 0;
    // Where the picture lands in the output's real pixels.
    virtual SDL_Rect PictureRect() const = 0;

    // Called with the renderer just before each present: what the frame
    // holds can be read back then (tests, the benchmark).
    std::function<void(SDL_Renderer*)> BeforePresent;
};

} // namespace platform::sdl
