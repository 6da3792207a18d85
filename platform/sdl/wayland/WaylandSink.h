#pragma once
// The CPU presenter's sink on Wayland: shared-memory buffers of ours at the
// output's real pixels (SDL_GetWindowSizeInPixels, whatever the desktop's
// scale), attached to the window's own wl_surface with only the rectangles
// written marked as damaged. No GL is touched and no pixel that did not
// change is written, by us or by the compositor, so a large screen costs what
// a small one does. Up to four buffers take turns (present::BufferTurns); the
// CPU presenter brings each up to date with what changed since it was last
// written (present::StaleAreas).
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
// failed under a show, ends the sink's use of the connection: the show is
// Lost, with the cause in SDL's error, which the display hands on as the end
// of the run. While it is made, such a failure only makes it not be had
// here (Made::NotHere), and the texture is tried next.
//
// Made by the CPU presenter, from the sink list, first on SDL's wayland video
// driver; built only where the Wayland client library and the
// presentation-time protocol are found (PROJECT1_WAYLAND_BUFFERS).

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/sdl/Sink.h"

namespace platform::sdl {

struct WaylandConnection;

class WaylandSink : public Sink {
public:
    explicit WaylandSink(const SinkOptions& options);
    ~WaylandSink() override;
    present::PresenterKind Kind() const override { return present::PresenterKind::WaylandBuffers; }
    Made Make(SDL_Window* window) override;
    void Release(SDL_Window* window) override;
    Taken Take() override;
    ShowResult HandOver(const std::vector<SDL_Rect>& written,
                        const std::function<void(const Frame&)>& beforePresent) override;
    RefreshTie Tie() const override;
    void Timing(RefreshFacts& facts) override;

private:
    // Make's steps (WaylandConnection::Open).
    Made Connect(SDL_Window* window);
    std::function<bool(WaylandStep)> refuse_;
    std::unique_ptr<WaylandConnection> wl_;
};

} // namespace platform::sdl
