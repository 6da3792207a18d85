#pragma once
// The processor's own path: SDL's software renderer draws into the window's
// framebuffer, the picture goes into an RGB565 streaming texture of the size
// it takes on the screen and is shown 1:1. At 1:1 the texture is the logical
// screen itself; at any other scale SharpScaler fills it (nearest-neighbour at
// a whole-number scale, otherwise nearest up to the next whole multiple and
// then linear down). The fallback of every GPU failure; made by SdlDisplay.

#include <memory>

#include "platform/sdl/Presenter.h"
#include "platform/sdl/SharpScale.h"

namespace platform::sdl {

class CpuPresenter : public Presenter {
public:
    ~CpuPresenter() override { Release(nullptr); }
    PresenterKind Kind() const override { return PresenterKind::Cpu; }
    bool Make(SDL_Window* window, int width, int height) override;
    void Release(SDL_Window* window) override;
    ShowResult Show(const std::uint16_t* pixels, int pitch) override;
    void Invalidate() override { clearBars_ = true; }
    bool BlocksForRefresh() const override { return false; }
    SDL_Renderer* Renderer() const override { return renderer_; }
    SDL_Rect PictureRect() const override { return dest_; }

private:
    bool Layout();
    bool Upload(const std::uint16_t* source, int pitch);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::unique_ptr<SharpScaler> scaler_; // none at 1:1
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    int outputWidth_ = 0;
    int outputHeight_ = 0;
    SDL_Rect dest_{0, 0, 0, 0};
    bool clearBars_ = true;
    // The software renderer keeps the window's pixels between presents, so
    // the bars need clearing only when the layout changes.
    bool keepsPixels_ = false;
};

} // namespace platform::sdl
