#pragma once
// The processor's own path on Wayland: the picture is scaled by SharpScaler
// straight into shared-memory buffers of ours at the output's real pixels
// (SDL_GetWindowSizeInPixels, whatever the desktop's scale), attached to the
// window's own wl_surface with only the rectangles written marked as
// damaged. No GL is touched and no pixel that did not change is written, by
// us or by the compositor, so a large screen costs what a small one does.
// Up to four buffers take turns; each brings up to date what changed since
// it was last on the screen (StaleAreas).
//
// How it keeps to the refresh: where the compositor tells when it showed
// each picture (wp_presentation, with a refresh period), shows return at
// once and Timing says when the next refresh's last moment comes (tie
// Timed); a picture that turns out to have missed the refresh it was handed
// over for moves that moment earlier. Until the first presentation time
// arrives, where the compositor gives none, and after the compositor has
// dropped several pictures in a row (a hidden window), a show first waits for
// the frame callback of the one before, as SDL's EGL swap does, for at most
// a tenth of a second (tie MayWait).
//
// Made by SdlDisplay in the CPU presenter's place on SDL's wayland video
// driver; where it cannot be made (no wl_shm, not a Wayland window), the CPU
// presenter's texture target is made instead. Its whole repaints come as the
// CPU presenter's do, and when the output's pixel size changes.

#include <SDL.h>

#include <memory>

#include "platform/sdl/Presenter.h"

namespace platform::sdl {

class WaylandPresenter : public Presenter {
public:
    WaylandPresenter();
    ~WaylandPresenter() override;
    PresenterKind Kind() const override { return PresenterKind::Cpu; }
    bool Make(SDL_Window* window, int width, int height) override;
    void Release(SDL_Window* window) override;
    ShowResult Show(const std::uint16_t* pixels, int pitch, const std::vector<PixelRect>& changed) override;
    void Invalidate() override;
    RefreshTie Tie() const override;
    void Timing(RefreshFacts& facts) override;
    SDL_Rect PictureRect() const override;

private:
    struct Connection;
    std::unique_ptr<Connection> wl_;
};

} // namespace platform::sdl
