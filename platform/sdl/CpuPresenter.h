#pragma once
// The processor's own path: the picture goes straight into the window's own
// surface (SDL_GetWindowSurface: XShm on X11, a texture SDL uploads on
// Wayland), scaled by SharpScaler in the surface's format, and only the
// rectangles that changed are scaled, written and sent
// (SDL_UpdateWindowSurfaceRects) through SurfaceWriter. No renderer is made:
// a window's surface and a renderer of our own do not go together.
//
// A whole repaint, bars included, comes on the first picture, after
// Invalidate (the display calls it on an expose, a size change, the focus
// back, a render reset), when the surface, its size or the layout changes and
// after a failed write or send. The fallback of every GPU failure; made by
// SdlDisplay.

#include "platform/sdl/Presenter.h"
#include "platform/sdl/SurfaceWriter.h"

namespace platform::sdl {

class CpuPresenter : public Presenter {
public:
    ~CpuPresenter() override { Release(nullptr); }
    PresenterKind Kind() const override { return PresenterKind::Cpu; }
    bool Make(SDL_Window* window, int width, int height) override;
    void Release(SDL_Window* window) override;
    ShowResult Show(const std::uint16_t* pixels, int pitch, const std::vector<PixelRect>& changed) override;
    void Invalidate() override { writer_.Invalidate(); }
    bool BlocksForRefresh() const override { return false; }
    SDL_Rect PictureRect() const override { return dest_; }

private:
    SDL_Surface* Surface();

    SDL_Window* window_ = nullptr;
    SurfaceWriter writer_;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    int outputWidth_ = 0;
    int outputHeight_ = 0;
    SDL_Rect dest_{0, 0, 0, 0};
};

} // namespace platform::sdl
