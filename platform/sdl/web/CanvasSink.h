#pragma once
// The CPU presenter's sink in a browser (Emscripten only): a picture of the
// canvas's device pixels in the program's memory (RGBA, as a canvas holds
// it), of which only the rectangles written are put onto the canvas. The
// show returns at once: the ticks come with the browser's animation frames
// (RefreshTie::Frames), one in each, run inside the frame's own callback, so
// each picture is painted in the frame its tick began in, and at most one
// picture goes into each. SDL's own window surface is not used: it copies
// its whole surface at the canvas's CSS size, never at the device pixels, on
// every update.
//
// Made by the CPU presenter, from the sink list, in a browser whatever the
// video driver. The canvas's size in device pixels is read at every show;
// when it changed (the page resized or zoomed, full screen, another
// device-pixel ratio), the canvas has lost what it showed and the picture is
// written whole.

#include <SDL.h>

#include <memory>
#include <vector>

#include "platform/sdl/Sink.h"

namespace platform::sdl {

class CanvasSink : public Sink {
public:
    present::PresenterKind Kind() const override { return present::PresenterKind::Canvas; }
    Made Make(SDL_Window* window) override;
    void Release(SDL_Window* window) override;
    Taken Take() override;
    ShowResult HandOver(const std::vector<SDL_Rect>& written,
                        const std::function<void(const Frame&)>& beforePresent) override;
    RefreshTie Tie() const override { return RefreshTie::Frames; }
    // The animation frames begun, which the ticks follow.
    void Timing(RefreshFacts& facts) override;

private:
    struct SurfaceFree {
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };
    std::unique_ptr<SDL_Surface, SurfaceFree> surface_;
    std::vector<int> rects_;
};

} // namespace platform::sdl
