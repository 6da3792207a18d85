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
// How it keeps to the refresh (the rules are present::CompositorTiming's;
// this feeds them what its own event queue brings): where the compositor
// tells when it showed each picture (wp_presentation, with a refresh period),
// or else where the times of its frame callbacks lay a grid on our clock,
// shows return at once and Timing says when the next refresh's last moment
// comes (tie Timed); a picture that turns out to have missed the refresh it
// was handed over for moves that moment earlier. Before either, and while
// neither comes (a hidden window: no callback for four periods, or three
// pictures dropped in a row), a show first waits for the frame callback of
// the one before, as SDL's EGL swap does, for at most a tenth of a second
// (tie MayWait). A callback read long after its commit (it waited in the
// queue through a pause) is skipped; the callbacks' times are given up only
// when several fresh ones in a row name no moment of our clock.
//
// A Wayland request that gives no object (the library's answer when it is
// out of memory or has failed the connection), or a connection that has
// failed under a show, ends the presenter's use of the connection: Show
// returns Lost and Failure says why, which the display hands on as the end
// of the run. While it is made, such a failure only makes Make fail.
//
// Made by SdlDisplay in the CPU presenter's place on SDL's wayland video
// driver; where it cannot be made (no wl_shm, not a Wayland window), the CPU
// presenter's texture target is made instead. Its whole repaints come as the
// CPU presenter's do, and when the output's pixel size changes.

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/sdl/Presenter.h"

namespace platform::sdl {

class WaylandPresenter : public Presenter {
public:
    explicit WaylandPresenter(std::function<bool(WaylandStep)> refuse = {});
    ~WaylandPresenter() override;
    PresenterKind Kind() const override { return PresenterKind::Cpu; }
    bool Make(SDL_Window* window, int width, int height) override;
    void Release(SDL_Window* window) override;
    ShowResult Show(const std::uint16_t* pixels, int pitch, const std::vector<PixelRect>& changed) override;
    void Invalidate() override;
    RefreshTie Tie() const override;
    void Timing(RefreshFacts& facts) override;
    SDL_Rect PictureRect() const override;
    // Why the connection cannot be used any more; empty while it is sound.
    const std::string& Failure() const { return failure_; }

private:
    struct Connection;
    std::function<bool(WaylandStep)> refuse_;
    std::string failure_;
    std::unique_ptr<Connection> wl_;
};

} // namespace platform::sdl
