#pragma once
// The CPU presenter's sink where the window's own surface is the screen's
// pixels (SDL_GetWindowSurface: XShm on X11, GDI on Windows, the dummy
// driver's memory): the picture is written straight into it, and only the
// rectangles written are sent, with SDL_UpdateWindowSurfaceRects. No renderer
// is made: a window's surface and a renderer do not go together. SDL makes
// the surface anew after a size change, so it is asked for at every show.
// Its shows are tied to nothing (Free): vsync is never asked for.
//
// Made by the CPU presenter, from the sink list: for every video driver but
// Wayland and KMSDRM, and after the others there.

#include "platform/sdl/Sink.h"

namespace platform::sdl {

class WindowSurfaceSink : public Sink {
public:
    present::PresenterKind Kind() const override { return present::PresenterKind::WindowSurface; }
    Made Make(SDL_Window* window) override;
    void Release(SDL_Window* window) override;
    Taken Take() override;
    ShowResult HandOver(const std::vector<SDL_Rect>& written,
                        const std::function<void(const Frame&)>& beforePresent) override;
    RefreshTie Tie() const override { return RefreshTie::Free; }

private:
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr; // the window's, as taken last
};

} // namespace platform::sdl
