#include "platform/sdl/CpuPresenter.h"

#include <algorithm>
#include <cstring>

namespace platform::sdl {

namespace {

int SoftwareRendererIndex()
{
    const int count = SDL_GetNumRenderDrivers();
    for (int i = 0; i < count; ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name && std::strcmp(info.name, "software") == 0)
            return i;
    }
    return -1;
}

} // namespace

SDL_Rect FitCentred(int screenWidth, int screenHeight, int outputWidth, int outputHeight)
{
    const long long sw = screenWidth, sh = screenHeight, ow = outputWidth, oh = outputHeight;
    long long dw = ow, dh = ow * sh / sw;
    if (dh > oh) {
        dh = oh;
        dw = oh * sw / sh;
    }
    dw = std::max<long long>(dw, 1);
    dh = std::max<long long>(dh, 1);
    return {static_cast<int>((ow - dw) / 2), static_cast<int>((oh - dh) / 2), static_cast<int>(dw),
            static_cast<int>(dh)};
}

bool CpuPresenter::Make(SDL_Window* window, int width, int height)
{
    Release(window);
    if (!window || width <= 0 || height <= 0)
        return false;
    window_ = window;
    renderer_ = SDL_GetRenderer(window);
    if (!renderer_) {
        // Software drawing onto the window's own framebuffer: on X11, with
        // the framebuffer unaccelerated, this is the fastest way to the screen.
        const int software = SoftwareRendererIndex();
        renderer_ = software >= 0 ? SDL_CreateRenderer(window, software, SDL_RENDERER_SOFTWARE)
                                  : SDL_CreateRenderer(window, -1, 0);
    }
    if (!renderer_)
        return false;
    SDL_RendererInfo info;
    keepsPixels_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    screenWidth_ = width;
    screenHeight_ = height;
    outputWidth_ = outputHeight_ = 0;
    clearBars_ = true;
    if (!Layout()) {
        Release(window);
        return false;
    }
    return true;
}

void CpuPresenter::Release(SDL_Window* window)
{
    // The renderer goes with its window: when the window is gone, so is it.
    const bool alive = renderer_ && window && window == window_ && SDL_GetRenderer(window) == renderer_;
    if (alive) {
        if (texture_)
            SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(renderer_);
    }
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    scaler_.reset();
    outputWidth_ = outputHeight_ = 0;
}

// Puts a whole screen's worth of pixels (pitch in pixels) into the texture.
bool CpuPresenter::Upload(const std::uint16_t* source, int pitch)
{
    if (!texture_)
        return false;
    if (!scaler_)
        return SDL_UpdateTexture(texture_, nullptr, source, pitch * 2) == 0;
    void* pixels = nullptr;
    int texturePitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &texturePitch) != 0)
        return false;
    scaler_->Scale(source, pitch, static_cast<std::uint16_t*>(pixels), texturePitch / 2);
    SDL_UnlockTexture(texture_);
    return true;
}

// Works out where the logical screen lands in the window, and makes the
// texture of that size when the output size changed.
bool CpuPresenter::Layout()
{
    int ow = 0, oh = 0;
    if (!renderer_ || SDL_GetRendererOutputSize(renderer_, &ow, &oh) != 0 || ow <= 0 || oh <= 0)
        return false;
    if (texture_ && ow == outputWidth_ && oh == outputHeight_)
        return true;
    outputWidth_ = ow;
    outputHeight_ = oh;
    clearBars_ = true;
    dest_ = FitCentred(screenWidth_, screenHeight_, ow, oh);

    if (texture_)
        SDL_DestroyTexture(texture_);
    const bool oneToOne = dest_.w == screenWidth_ && dest_.h == screenHeight_;
    scaler_ = oneToOne ? nullptr : std::make_unique<SharpScaler>(screenWidth_, screenHeight_, dest_.w, dest_.h);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, dest_.w,
                                 dest_.h);
    return texture_ != nullptr;
}

ShowResult CpuPresenter::Show(const std::uint16_t* pixels, int pitch)
{
    if (!renderer_ || !Layout() || !Upload(pixels, pitch))
        return ShowResult::NotShown;
    if (clearBars_ || !keepsPixels_) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        clearBars_ = false;
    }
    if (SDL_RenderCopy(renderer_, texture_, nullptr, &dest_) != 0) {
        clearBars_ = true;
        return ShowResult::NotShown;
    }
    if (BeforePresent)
        BeforePresent(renderer_);
    SDL_RenderPresent(renderer_);
    return ShowResult::Shown;
}

} // namespace platform::sdl
