/*
 * Hands the picture to the window's own surface: Take asks SDL for it at every show and keeps it,
 * and HandOver sends the written rectangles from it.
 */
#include "platform/sdl/WindowSurfaceSink.h"

namespace platform::sdl {

Sink::Made WindowSurfaceSink::Make(SDL_Window* window)
{
    window_ = window;
    if (!Take().Surface) {
        Release(window);
        return Made::Failed;
    }
    return Made::Yes;
}

// The window surface belongs to the window: nothing of ours to free.
void WindowSurfaceSink::Release(SDL_Window*)
{
    window_ = nullptr;
    surface_ = nullptr;
}

Taken WindowSurfaceSink::Take()
{
    SDL_Surface* surface = window_ ? SDL_GetWindowSurface(window_) : nullptr;
    // A surface of zero width or height counts as none, so Make fails on it.
    surface_ = surface && surface->w > 0 && surface->h > 0 ? surface : nullptr;
    return {surface_, 0, 1, ShowResult::NotShown};
}

ShowResult WindowSurfaceSink::HandOver(const std::vector<SDL_Rect>& written,
                                       const std::function<void(const Frame&)>& beforePresent)
{
    if (beforePresent)
        beforePresent({nullptr, surface_, &written, surface_->w, surface_->h});
    // With nothing written, nothing is sent, yet the show counts as Shown.
    if (written.empty())
        return ShowResult::Shown;
    if (SDL_UpdateWindowSurfaceRects(window_, written.data(), static_cast<int>(written.size())) != 0)
        return ShowResult::NotShown;
    return ShowResult::Shown;
}

} // namespace platform::sdl
