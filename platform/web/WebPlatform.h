#pragma once
// The page's own platform: every service of the seam on the browser's own
// interfaces, with no SDL. The canvas is the window, the animation frames the
// refresh, the page's visibility and focus the window's focus, its
// KeyboardEvent.code the keyboard, the Gamepad API the joystick, a finger on
// the page the touch stick, a <dialog> the message box.
//
// The page's main makes one for the program's whole run and hands its bundle
// to the program's course; the loop runs one pass at a time (PageLoop.h), so
// none of these ever blocks: the window's waits end the loop's run instead.
// The text service is not among them: the page's main gives its own.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/present/ChangeFinder.h"
#include "platform/present/LogicalScreen.h"
#include "platform/present/SharpScaler.h"

namespace platform::web {

// The page's clock: performance.now(). A page can never sleep: the display's
// pacer asks for none while the ticks follow the animation frames, and a
// sleep asked for returns at once.
class WebClock : public IClock {
public:
    std::uint32_t Milliseconds() override;
    std::uint64_t Microseconds() override;
    void SleepMicroseconds(std::uint64_t) override {}
};

// The canvas as the program's window: made once the page has it, shown at
// once; its events come from the page's listeners (Page.h).
class WebWindow : public IWindow {
public:
    bool Create(const WindowSettings& settings) override;
    void Show() override;
    void Destroy() override { created_ = false; }
    bool PollEvent(Event& event) override;
    // The waits end the loop's run (PageLoop::Yield) unless an event is
    // waiting already; the page resumes the loop when the wait is over.
    void WaitEvent() override;
    void WaitEventTimeout(int ms) override;
    void WaitEventOrRefresh() override;
    bool HasFocus() override;
    std::string LastFailure() override { return lastFailure_; }

    // The size the form asked for, the screen's size while no mode is set.
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Told what the canvas lost (resized, back in front): the display repaints whole.
    std::function<void()> OnScreenStale;

private:
    bool created_ = false;
    int width_ = 0, height_ = 0;
    std::string lastFailure_;
};

// The page's failure box, modal: no pass of the loop runs while it is open.
class WebMessageBox : public IMessageBox {
public:
    bool ShowError(const std::string& text, const std::string& caption) override;
    std::string LastFailure() override { return lastFailure_; }

private:
    std::string lastFailure_;
};

// The canvas at its device pixels: the logical screen scaled sharp into an
// RGBA picture of the canvas's own pixels (SharpScaler, the picture centred
// between black bars), of which only what changed (ChangeFinder) is scaled
// and put onto the canvas (putImageData's dirty rectangles). The ticks come
// with the animation frames (RefreshTie::Frames).
class WebDisplay : public IDisplayDevice {
public:
    explicit WebDisplay(WebWindow& window) : window_(window) {}
    OpenResult Open() override;
    std::vector<DisplayMode> Modes() override;
    bool SetMode(const DisplayMode& mode) override;
    bool MakeScreen() override;
    bool MakeSurface(int width, int height) override;
    bool ScreenLost() override { return lost_; }
    bool RestoreScreen() override;
    void ClearScreen() override;
    bool ShowPicture(const std::uint16_t* pixels, int pitch, int width, int height, int x, int y) override;
    void PollRefresh() override;
    RefreshFacts Refresh() override { return facts_; }
    int PixelsPerInch() override { return 96; }
    void Close() override;
    std::string LastFailure() override { return lastFailure_; }

    // The canvas may no longer hold the last picture: the next is put whole.
    void RepaintWhole();

private:
    bool Fail(std::string cause);
    bool Present(const std::uint16_t* pixels, int pitch);
    // What project1_canvas_pixels answers, beside the canvas's size.
    enum class CanvasAnswer { Missing = 0, Kept = 1, Resized = 2 };
    CanvasAnswer AskCanvas(int& canvasWidth, int& canvasHeight);
    // The canvas's size as the page said it, with its answer.
    void Place(int canvasWidth, int canvasHeight, CanvasAnswer answer);

    WebWindow& window_;
    std::optional<DisplayMode> mode_;
    bool made_ = false;
    bool lost_ = false;
    present::LogicalScreen logical_;
    std::unique_ptr<present::ChangeFinder> finder_;
    std::unique_ptr<present::SharpScaler> scaler_;
    // The canvas's size in its own pixels, where the picture lies on it, and
    // the picture's pixels there, RGBA.
    int canvasWidth_ = 0, canvasHeight_ = 0;
    present::PixelRect dest_;
    std::unique_ptr<std::uint32_t[]> picture_;
    bool whole_ = true;
    // Whether the canvas's bars (around the picture) are black already: it
    // was given its size since they last moved, or they were made black.
    bool barsBlack_ = false;
    std::vector<int> rects_;
    std::uint32_t path_ = 0;
    RefreshFacts facts_;
    std::string lastFailure_;
};

// The keyboard by KeyboardEvent.code; the claimed keys are kept from the
// browser, the others left to it.
class WebKeyboard : public IKeyboard {
public:
    bool Read(KeyArray& keys) override;
    void Claim(const KeyArray& keys) override;
};

// The first gamepads of the Gamepad API, one open at a time.
class WebGamepad : public IJoystick {
public:
    void Update() override;
    int Count() override { return count_; }
    bool Open(int id, AutoCentre centre) override;
    void Close() override { open_ = -1; }
    bool IsOpen() override { return open_ >= 0; }
    bool IsAttached() override { return open_ >= 0 && open_ < count_; }
    bool Read(JoystickState& state) override;

private:
    int count_ = 0;
    int open_ = -1;
};

// The touch stick: a finger put down anywhere on the page starts a stick
// there, of a radius of a sixth of the picture's shorter side; X and Y are
// the finger's way from that point over the radius, from -Travel to
// +Travel. Its ring and knob are shown over the canvas, never in the
// picture. One stick, always attached.
class WebTouchStick : public IJoystick {
public:
    static constexpr int Travel = 32767;
    void Update() override {}
    int Count() override { return 1; }
    bool Open(int id, AutoCentre centre) override;
    void Close() override { open_ = false; }
    bool IsOpen() override { return open_; }
    bool IsAttached() override { return open_; }
    bool Read(JoystickState& state) override;

private:
    bool open_ = false;
};

// Every service but the text, made once the page's listeners are started.
class WebPlatform {
public:
    WebPlatform();
    Platform Bundle(IText& text);

private:
    WebClock clock_;
    WebWindow window_;
    WebMessageBox box_;
    WebDisplay display_{window_};
    WebKeyboard keyboard_;
    WebGamepad gamepad_;
    WebTouchStick touch_;
};

} // namespace platform::web
