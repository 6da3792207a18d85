/*
 * Keeps one RGBA surface at the canvas's device-pixel size. Take reads that size again each time
 * and makes a new surface when it differs. HandOver flattens the written rectangles into rects_
 * and has the page put only those onto the canvas.
 */
#include "platform/sdl/web/CanvasSink.h"

#include "platform/sdl/web/WebPage.h"

namespace platform::sdl {

Sink::Made CanvasSink::Make(SDL_Window*)
{
    Release(nullptr);
    // Taking once is the test: a page with no 2D canvas gives no surface, and the sink is not
    // made.
    if (!Take().Surface) {
        SDL_SetError("the page has no canvas to draw on");
        Release(nullptr);
        return Made::Failed;
    }
    return Made::Yes;
}

void CanvasSink::Release(SDL_Window*) { surface_.reset(); }

Taken CanvasSink::Take()
{
    int width = 0, height = 0;
    if (!web::CanvasPixels(width, height))
        return {};
    if (!surface_ || surface_->w != width || surface_->h != height) {
        surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ABGR8888));
        if (!surface_)
            return {};
    }
    // The surface is always lent as index 0 with one turn.
    return {surface_.get(), 0, 1, ShowResult::NotShown};
}

ShowResult CanvasSink::HandOver(const std::vector<SDL_Rect>& written,
                                const std::function<void(const Frame&)>& beforePresent)
{
    SDL_Surface* surface = surface_.get();
    if (beforePresent)
        beforePresent({nullptr, surface, &written, surface->w, surface->h});
    rects_.clear();
    // Each rectangle becomes four ints, x, y, w and h, the layout PutOnCanvas reads for count
    // rectangles.
    for (const SDL_Rect& r : written)
        rects_.insert(rects_.end(), {r.x, r.y, r.w, r.h});
    if (!web::PutOnCanvas(static_cast<const std::uint8_t*>(surface->pixels), surface->w, surface->h,
                          rects_.data(), static_cast<int>(written.size())))
        return ShowResult::NotShown;
    return ShowResult::Shown;
}

void CanvasSink::Timing(RefreshFacts& facts) { facts.Frame = web::FramesBegun(); }

} // namespace platform::sdl
