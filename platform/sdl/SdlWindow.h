#pragma once
// The SDL side of the seam's window: made hidden, shown, its events turned
// into the seam's. SdlPlatform makes it after SDL has been started (and has
// the display repaint whole when the screen may be stale); the message loop
// pulls its events; the form shows it and reads its focus.

#include <functional>
#include <string>

#include "platform/Platform.h"

struct SDL_Window;
union SDL_Event;

namespace platform::sdl {

enum class FocusModel {
    WindowSystem, // the window system says who has the focus
    SoleWindow,   // no window system (dummy driver): our window always has it
};

class SdlWindow : public IWindow {
public:
    explicit SdlWindow(FocusModel focus) : focusModel_(focus) {}
    ~SdlWindow() override;
    bool Create(const WindowSettings& settings) override;
    void Show() override;
    void Destroy() override;
    bool PollEvent(Event& event) override;
    void WaitEvent() override;
    void WaitEventTimeout(int ms) override;
    void WaitEventOrRefresh() override;
    bool HasFocus() override;
    std::string LastFailure() override { return lastFailure_; }

    SDL_Window* Handle() const { return window_; }
    // Made for GL: the GPU presenter's renderer, or the GL texture that
    // stands in for the window's framebuffer where there is no native one.
    // Set before Create; without GL the window is made without it. For
    // OpenGL ES the window is made with an ES context's attributes: a
    // renderer that finds others makes the window again, and a window made
    // again loses its full screen on Wayland.
    enum class Gl { None, Desktop, Es };
    void SetForGl(Gl gl) { gl_ = gl; }
    // Called when the display's picture resources are lost (a render device reset).
    std::function<void()> OnSurfacesLost;
    // Called when the screen may no longer hold what was shown last: the
    // window exposed or resized (its pixels may be new), the focus back, the
    // render targets reset. The display shows the next picture whole.
    std::function<void()> OnScreenStale;
    // After a modal box of our own: focus changes it caused are not changes of
    // the active program; what is true afterwards is reported at the next poll.
    void ResyncFocusAfterModal();
    // Why the display's connection failed, when the quit came with it;
    // empty for an ordinary request to end.
    const std::string& DisplayLost() const { return displayLost_; }
    // Asked first when the quit comes: what our own requests on the
    // connection found (the display's ConnectionFailure); empty for nothing.
    std::function<std::string()> ConnectionFailure;

private:
    bool Translate(const SDL_Event& in, Event& out);
    void ReportScreenStale()
    {
        if (OnScreenStale)
            OnScreenStale();
    }

    FocusModel focusModel_;
    Gl gl_ = Gl::None;
    SDL_Window* window_ = nullptr;
    unsigned windowId_ = 0;
    bool reportedFocus_ = false;
    bool focusResync_ = false;
    std::string lastFailure_;
    std::string displayLost_;
};

} // namespace platform::sdl
