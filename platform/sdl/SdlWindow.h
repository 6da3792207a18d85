#pragma once
// The SDL side of the seam's clock, window and message box. SdlPlatform makes
// one of each after SDL has been started; the message loop pulls the window's
// events; the default exception display shows its boxes through SdlMessageBox.

#include <functional>

#include "platform/Platform.h"

struct SDL_Window;
union SDL_Event;

namespace platform::sdl {

class SdlClock : public IClock {
public:
    SdlClock();
    std::uint32_t Milliseconds() override;
    std::uint64_t Microseconds() override;
    void SleepMicroseconds(std::uint64_t us) override;

private:
    std::uint64_t frequency_;
};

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
    bool HasFocus() override;
    std::string LastFailure() override { return lastFailure_; }

    SDL_Window* Handle() const { return window_; }
    // Made for GL: the GPU presenter's renderer, or the GL texture that
    // stands in for the window's framebuffer where there is no native one.
    // Set before Create; without GL the window is made without it.
    void SetForGl(bool forGl) { forGl_ = forGl; }
    // Called when the display's picture resources are lost (a render device reset).
    std::function<void()> OnSurfacesLost;
    // Called when the screen may no longer hold what was shown last: the
    // window exposed or resized (its pixels may be new), the focus back, the
    // render targets reset. The display shows the next picture whole.
    std::function<void()> OnScreenStale;
    // After a modal box of our own: focus changes it caused are not changes of
    // the active program; what is true afterwards is reported at the next poll.
    void ResyncFocusAfterModal();

private:
    bool Translate(const SDL_Event& in, Event& out);
    void ScreenStale()
    {
        if (OnScreenStale)
            OnScreenStale();
    }
    bool ActualFocus();

    FocusModel focusModel_;
    bool forGl_ = false;
    SDL_Window* window_ = nullptr;
    unsigned windowId_ = 0;
    bool reportedFocus_ = false;
    bool focusResync_ = false;
    std::string lastFailure_;
};

class SdlMessageBox : public IMessageBox {
public:
    explicit SdlMessageBox(SdlWindow& window) : window_(window) {}
    bool ShowError(const std::string& text, const std::string& caption) override;
    std::string LastFailure() override { return lastFailure_; }

private:
    SdlWindow& window_;
    std::string lastFailure_;
};

} // namespace platform::sdl
