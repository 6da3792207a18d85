#include "platform/sdl/CpuPresenter.h"

namespace platform::sdl {

bool CpuPresenter::Make(SDL_Window* window, int width, int height)
{
    Release(window);
    if (!window || width <= 0 || height <= 0)
        return false;
    window_ = window;
    screenWidth_ = width;
    screenHeight_ = height;
    writer_ = SurfaceWriter();
    if (!Surface()) {
        Release(window);
        return false;
    }
    return true;
}

void CpuPresenter::Release(SDL_Window*)
{
    // The window surface belongs to the window: nothing of ours to free.
    window_ = nullptr;
    writer_ = SurfaceWriter();
    outputWidth_ = outputHeight_ = 0;
    dest_ = {0, 0, 0, 0};
}

// The window's surface as it is now (SDL makes it anew after a size change)
// and, when its size changed, where the logical screen lands on it.
SDL_Surface* CpuPresenter::Surface()
{
    SDL_Surface* surface = window_ ? SDL_GetWindowSurface(window_) : nullptr;
    if (!surface || surface->w <= 0 || surface->h <= 0)
        return nullptr;
    if (surface->w != outputWidth_ || surface->h != outputHeight_) {
        outputWidth_ = surface->w;
        outputHeight_ = surface->h;
        dest_ = FitCentred(screenWidth_, screenHeight_, outputWidth_, outputHeight_);
        writer_.Invalidate();
    }
    return surface;
}

ShowResult CpuPresenter::Show(const std::uint16_t* pixels, int pitch, const std::vector<PixelRect>& changed)
{
    SDL_Surface* surface = Surface();
    if (!surface)
        return ShowResult::NotShown;
    const PixelRect dest{dest_.x, dest_.y, dest_.w, dest_.h};
    if (!writer_.Write(surface, dest, {pixels, pitch, screenWidth_, screenHeight_}, changed))
        return ShowResult::NotShown;
    if (BeforePresent)
        BeforePresent({nullptr, surface, &writer_.Written(), surface->w, surface->h});
    return writer_.Send(window_) ? ShowResult::Shown : ShowResult::NotShown;
}

} // namespace platform::sdl
