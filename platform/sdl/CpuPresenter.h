#pragma once
// The processor's own path: the picture is scaled by SharpScaler into the
// output's pixels and only the rectangles that changed are scaled, written
// and sent, through SurfaceWriter. Where it writes is its target
// (PresenterChoice.h):
// - WindowSurface: straight into the window's own surface
//   (SDL_GetWindowSurface: XShm on X11, GDI on Windows), sent with
//   SDL_UpdateWindowSurfaceRects. No renderer is made: a window's surface
//   and a renderer do not go together.
// - Texture: into a surface of ours at the renderer's output size (the
//   output's real pixels, whatever the desktop's scale), whose changed
//   rectangles go up into a streaming texture of that size, drawn 1:1 and
//   presented with vsync asked for. The window's own surface is never asked
//   for. Where no GL renderer can be had, the window surface is used after all.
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
    explicit CpuPresenter(CpuTarget target = CpuTarget::WindowSurface) : wanted_(target) {}
    ~CpuPresenter() override { Release(nullptr); }
    PresenterKind Kind() const override { return PresenterKind::Cpu; }
    bool Make(SDL_Window* window, int width, int height) override;
    void Release(SDL_Window* window) override;
    ShowResult Show(const std::uint16_t* pixels, int pitch, const std::vector<PixelRect>& changed) override;
    void Invalidate() override { writer_.Invalidate(); }
    RefreshTie Tie() const override { return vsync_ ? RefreshTie::MayWait : RefreshTie::Free; }
    SDL_Rect PictureRect() const override { return dest_; }

private:
    SDL_Surface* SurfaceToWrite();
    void PlacePicture(const SDL_Surface* surface);
    bool MakeRenderer(SDL_Window* window);
    bool Send();

    CpuTarget wanted_;
    CpuTarget target_ = CpuTarget::WindowSurface;
    SDL_Window* window_ = nullptr;
    // The texture target's renderer, texture and the surface of ours it is
    // written from.
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    SDL_Surface* pixels_ = nullptr;
    Uint32 textureFormat_ = SDL_PIXELFORMAT_UNKNOWN;
    bool vsync_ = false;
    SurfaceWriter writer_;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    int outputWidth_ = 0;
    int outputHeight_ = 0;
    SDL_Rect dest_{0, 0, 0, 0};
};

} // namespace platform::sdl
