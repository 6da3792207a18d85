#pragma once
// The browser's way to the screen (Emscripten only): our own sharp scaling,
// as the CPU presenter's, into a picture of the canvas's device pixels in
// the program's memory (RGBA, as a canvas holds it), of which only the
// rectangles that changed are written and put onto the canvas. The show
// returns at once: the ticks come with the browser's animation frames
// (RefreshTie::Frames), one in each, run inside the frame's own callback, so
// each picture is painted in the frame its tick began in, and at most one
// picture goes into each. SDL's own window surface is not
// used: it copies its whole surface at the canvas's CSS size, never at the
// device pixels, on every update.
//
// Made by SdlDisplay in the CPU presenter's place when the program runs in a
// browser; its whole repaints come as the CPU presenter's do, and also when
// the canvas's size in device pixels changes (the page resized or zoomed,
// full screen, another device-pixel ratio).

#include <SDL.h>

#include <memory>

#include "platform/sdl/Presenter.h"
#include "platform/sdl/SurfaceWriter.h"

namespace platform::sdl {

class WebPresenter : public Presenter {
public:
    ~WebPresenter() override { Release(nullptr); }
    PresenterKind Kind() const override { return PresenterKind::Cpu; }
    bool Make(SDL_Window* window, int width, int height) override;
    void Release(SDL_Window* window) override;
    ShowResult Show(const std::uint16_t* pixels, int pitch, const std::vector<PixelRect>& changed) override;
    void Invalidate() override { writer_.Invalidate(); }
    RefreshTie Tie() const override { return RefreshTie::Frames; }
    // The animation frames begun, which the ticks follow.
    void Timing(RefreshFacts& facts) override;
    SDL_Rect PictureRect() const override { return dest_; }

private:
    // The canvas's picture as it is now: made again, with the layout, when
    // the canvas's device pixels changed. Null when it cannot be had.
    SDL_Surface* Surface();

    struct SurfaceFree {
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };
    std::unique_ptr<SDL_Surface, SurfaceFree> surface_;
    SurfaceWriter writer_;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    SDL_Rect dest_{0, 0, 0, 0};
    std::vector<int> rects_;
};

} // namespace platform::sdl
