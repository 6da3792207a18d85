#pragma once
// The accelerated path: an opengl or opengles2 renderer (on Windows also
// direct3d11 or direct3d) with vsync asked for.
// The picture is widened by us into a streaming texture of the logical
// screen's size in a 32-bit format the renderer holds natively (so SDL
// converts nothing); only the rectangles that changed are widened and
// uploaded, the whole picture when the display's Repaint says so. The GPU scales the
// whole texture every frame. At a whole-number scale that texture goes
// nearest-neighbour straight into the 4:3 rectangle between black bars;
// otherwise nearest-neighbour into a render target of the next whole multiple
// (capped by the renderer's largest texture and a pixel budget), and that
// target linearly down into the rectangle. The window's back buffer is
// undefined after a swap, so every frame clears it first. Whether the present
// really waits for the refresh is measured by the display component's pacer.
//
// Made by SdlDisplay at MakeScreen when the choice says GPU; any step that
// fails (renderer, texture, render target) makes Make fail or Show report
// Broken, and the display falls back to the CPU presenter.

#include <functional>
#include <string>

#include "platform/Platform.h"
#include "platform/present/Rgb565.h"
#include "platform/sdl/Presenter.h"
#include "platform/sdl/RenderDrivers.h"

namespace platform::sdl {

// The steps of making the GPU presenter, for a test to refuse one.
enum class GpuStep { Renderer, Texture, RenderTarget };

class GpuPresenter : public Presenter {
public:
    // refuse, when set, is asked before each step.
    explicit GpuPresenter(std::string driver, std::function<bool(GpuStep)> refuse = {});
    ~GpuPresenter() override { Release(nullptr); }
    present::PresenterKind Kind() const override { return present::PresenterKind::Gpu; }
    bool Make(SDL_Window* window, int width, int height) override;
    void Release(SDL_Window* window) override;
    ShowResult Show(const std::uint16_t* pixels, int pitch, const std::vector<present::PixelRect>& changed,
                    present::Repaint& repaint) override;
    RefreshTie Tie() const override { return vsync_ ? RefreshTie::MayWait : RefreshTie::Free; }
    SDL_Rect PictureRect() const override { return dest_; }

    // The scale of the intermediate target (1: none), for tests.
    int TargetScale() const { return targetScale_; }

private:
    bool Refused(GpuStep step) const { return refuse_ && refuse_(step); }
    bool MakeSteps(SDL_Window* window, int width, int height);
    bool PlacePicture();
    bool Upload(const std::uint16_t* pixels, int pitch, const present::PixelRect& rect);

    std::string driver_;
    // Whether vsync was asked for and the driver took it.
    bool vsync_ = false;
    std::function<bool(GpuStep)> refuse_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    SDL_Texture* target_ = nullptr;
    Uint32 format_ = SDL_PIXELFORMAT_UNKNOWN;
    present::TexelOrder texelOrder_ = present::TexelOrder::Xrgb;
    int maxTextureWidth_ = 0;
    int maxTextureHeight_ = 0;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    int outputWidth_ = 0;
    int outputHeight_ = 0;
    int targetScale_ = 1;
    SDL_Rect dest_{0, 0, 0, 0};
    std::vector<SDL_Rect> uploaded_; // what the last Show uploaded
};

} // namespace platform::sdl
