#include "platform/sdl/web/WebPresenter.h"

#include "platform/sdl/web/WebPage.h"

namespace platform::sdl {

bool WebPresenter::Make(SDL_Window*, int width, int height)
{
    Release(nullptr);
    if (width <= 0 || height <= 0)
        return false;
    screenWidth_ = width;
    screenHeight_ = height;
    if (!Surface()) {
        SDL_SetError("the page has no canvas to draw on");
        Release(nullptr);
        return false;
    }
    return true;
}

void WebPresenter::Release(SDL_Window*)
{
    surface_.reset();
    writer_ = SurfaceWriter();
    dest_ = {0, 0, 0, 0};
}

SDL_Surface* WebPresenter::Surface()
{
    int width = 0, height = 0;
    if (!web::CanvasPixels(width, height))
        return nullptr;
    if (!surface_ || surface_->w != width || surface_->h != height) {
        // A canvas given new pixels has lost what it showed.
        surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ABGR8888));
        if (!surface_)
            return nullptr;
        dest_ = FitCentred(screenWidth_, screenHeight_, width, height);
        writer_.Invalidate();
    }
    return surface_.get();
}

ShowResult WebPresenter::Show(const std::uint16_t* pixels, int pitch, const std::vector<PixelRect>& changed)
{
    SDL_Surface* surface = Surface();
    if (!surface)
        return ShowResult::NotShown;
    const PixelRect dest{dest_.x, dest_.y, dest_.w, dest_.h};
    if (!writer_.Write(surface, dest, {pixels, pitch, screenWidth_, screenHeight_}, changed))
        return ShowResult::NotShown;
    const std::vector<SDL_Rect>& written = writer_.Written();
    if (BeforePresent)
        BeforePresent({nullptr, surface, &written, surface->w, surface->h});
    rects_.clear();
    for (const SDL_Rect& r : written)
        rects_.insert(rects_.end(), {r.x, r.y, r.w, r.h});
    if (!web::PutOnCanvas(static_cast<const std::uint8_t*>(surface->pixels), surface->w, surface->h,
                          rects_.data(), static_cast<int>(written.size()))) {
        writer_.Invalidate();
        return ShowResult::NotShown;
    }
    return ShowResult::Shown;
}

void WebPresenter::Timing(RefreshFacts& facts) { facts.Frame = web::FramesBegun(); }

} // namespace platform::sdl
