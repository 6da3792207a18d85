#include "platform/web/WebPlatform.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/ModeRules.h"
#include "platform/VirtualKeys.h"
#include "platform/present/LogicalScreen.h"
#include "platform/web/Page.h"
#include "platform/web/PageLoop.h"

namespace platform::web {

using present::ClipTo;
using present::PixelRect;

namespace {

// What the page's wait is for (project1_wait's kind).
enum class WaitFor { Event = 0, EventOrFrame = 1, EventOrTime = 2 };

void WaitInPage(WaitFor what, int ms)
{
    if (project1_wait(static_cast<int>(what), ms))
        Yield();
}

} // namespace

// ---- clock -------------------------------------------------------------------

std::uint32_t WebClock::Milliseconds()
{
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(emscripten_get_now()));
}

std::uint64_t WebClock::Microseconds() { return static_cast<std::uint64_t>(emscripten_get_now() * 1000.0); }

// ---- window ------------------------------------------------------------------

bool WebWindow::Create(const WindowSettings& settings)
{
    if (!project1_canvas_ready()) {
        lastFailure_ = "the page has no canvas to draw on";
        return false;
    }
    width_ = settings.ClientWidth;
    height_ = settings.ClientHeight;
    created_ = true;
    return true;
}

void WebWindow::Show()
{
    // The page shows itself; the program hears it as a window shown, then in
    // front if the page is.
    if (created_)
        project1_window_shown();
}

bool WebWindow::PollEvent(Event& event)
{
    int kind = 0, key = 0, alt = 0;
    if (!project1_take_event(&kind, &key, &alt))
        return false;
    event = Event{static_cast<EventKind>(kind), key, alt != 0};
    if ((event.Kind == EventKind::FocusGained || event.Kind == EventKind::Repaint) && OnScreenStale)
        OnScreenStale();
    return true;
}

void WebWindow::WaitEvent() { WaitInPage(WaitFor::Event, -1); }

void WebWindow::WaitEventTimeout(int ms) { WaitInPage(WaitFor::EventOrTime, std::max(ms, 0)); }

void WebWindow::WaitEventOrRefresh() { WaitInPage(WaitFor::EventOrFrame, -1); }

bool WebWindow::HasFocus() { return created_ && project1_in_front() != 0; }

// ---- message box -------------------------------------------------------------

bool WebMessageBox::ShowError(const std::string& text, const std::string& caption)
{
    if (!project1_show_box(text.c_str(), caption.c_str())) {
        lastFailure_ = "the page cannot show a box";
        return false;
    }
    Hold();
    return true;
}

// ---- display -----------------------------------------------------------------

bool WebDisplay::Fail(std::string cause)
{
    lastFailure_ = std::move(cause);
    return false;
}

OpenResult WebDisplay::Open()
{
    if (!project1_canvas_ready()) {
        Fail("the page has no canvas to draw on");
        return OpenResult::CannotCreate;
    }
    return OpenResult::Ok;
}

// The usual sizes: a canvas takes any.
std::vector<DisplayMode> WebDisplay::Modes() { return {std::begin(UsualModes), std::end(UsualModes)}; }

bool WebDisplay::SetMode(const DisplayMode& mode)
{
    if (std::string why = ModeRefusal(mode); !why.empty())
        return Fail(std::move(why));
    // The canvas covers the page already; full screen is the person's to ask
    // for (a click, a key, a touch), so nothing changes here.
    mode_ = mode;
    return true;
}

bool WebDisplay::MakeScreen()
{
    Close();
    const int width = mode_ ? mode_->Width : window_.Width();
    const int height = mode_ ? mode_->Height : window_.Height();
    if (width <= 0 || height <= 0)
        return Fail("the window has no size");
    int canvasWidth = 0, canvasHeight = 0;
    const CanvasAnswer canvas = AskCanvas(canvasWidth, canvasHeight);
    if (canvas == CanvasAnswer::Missing)
        return Fail("the page has no canvas to draw on");
    logical_.Make(width, height);
    finder_ = std::make_unique<present::ChangeFinder>(width, height);
    // Placed now, not at the first show: a new place is a new way to the
    // screen, and the pacer would hold the tick after it back a frame.
    Place(canvasWidth, canvasHeight, canvas);
    made_ = true;
    lost_ = false;
    ++path_;
    return true;
}

bool WebDisplay::MakeSurface(int width, int height)
{
    if (std::string why = SurfaceRefusal(width, height); !why.empty())
        return Fail(std::move(why));
    return true;
}

bool WebDisplay::RestoreScreen()
{
    if (!MakeScreen()) {
        lost_ = true;
        return false;
    }
    return true;
}

void WebDisplay::ClearScreen()
{
    logical_.Clear();
    RepaintWhole();
}

void WebDisplay::RepaintWhole()
{
    // The next show writes the whole picture, whatever the finder found.
    whole_ = true;
}

WebDisplay::CanvasAnswer WebDisplay::AskCanvas(int& canvasWidth, int& canvasHeight)
{
    return static_cast<CanvasAnswer>(project1_canvas_pixels(&canvasWidth, &canvasHeight));
}

void WebDisplay::Place(int canvasWidth, int canvasHeight, CanvasAnswer answer)
{
    // A new size: the page has just made the canvas all black.
    const bool cleared = answer == CanvasAnswer::Resized;
    if (cleared) {
        barsBlack_ = true;
        RepaintWhole();
    }
    if (canvasWidth == canvasWidth_ && canvasHeight == canvasHeight_ && scaler_)
        return;
    // The same canvas, still holding what was put on it, where the bars may
    // now lie elsewhere.
    if (!cleared)
        barsBlack_ = false;
    canvasWidth_ = canvasWidth;
    canvasHeight_ = canvasHeight;
    dest_ = present::FitCentred(logical_.Width(), logical_.Height(), canvasWidth, canvasHeight);
    // The picture's pixels alone, not the bars', left as they come: the
    // first show writes every one. Memory first written costs most of the
    // time before the first picture on a phone, and a full-screen canvas's
    // bars are millions of pixels.
    picture_.reset(new std::uint32_t[static_cast<std::size_t>(dest_.Width) * dest_.Height]);
    scaler_ = std::make_unique<present::SharpScaler>(logical_.Width(), logical_.Height(), dest_.Width,
                                                     dest_.Height);
    RepaintWhole();
}

bool WebDisplay::Present(const std::uint16_t* pixels, int pitch)
{
    int canvasWidth = 0, canvasHeight = 0;
    const CanvasAnswer canvas = AskCanvas(canvasWidth, canvasHeight);
    if (canvas == CanvasAnswer::Missing) {
        RepaintWhole();
        return Fail("the page has no canvas to draw on");
    }
    // Another size of the canvas's pixels (resized, zoomed, full screen,
    // another device-pixel ratio): the canvas lost what it held.
    Place(canvasWidth, canvasHeight, canvas);
    const std::vector<PixelRect>& changed = finder_->Find(pixels, pitch);
    rects_.clear();
    std::uint32_t* origin = picture_.get();
    const auto write = [&](const PixelRect& out) {
        scaler_->ScaleRect(pixels, pitch, out, origin, dest_.Width);
        // XRGB8888 as scaled; the canvas's bytes are RGBA.
        present::SwapRedAndBlue(origin, dest_.Width, ClipTo(out, dest_.Width, dest_.Height));
    };
    if (whole_) {
        // The whole picture; the bars black first unless the canvas has them.
        write({0, 0, dest_.Width, dest_.Height});
        rects_.insert(rects_.end(), {0, 0, dest_.Width, dest_.Height});
    } else {
        for (const PixelRect& r : changed) {
            const PixelRect out = scaler_->Cover(r);
            if (out.Empty())
                continue;
            write(out);
            rects_.insert(rects_.end(), {out.X, out.Y, out.Width, out.Height});
        }
    }
    if (rects_.empty())
        return true;
    if (!project1_put_picture(reinterpret_cast<const std::uint8_t*>(picture_.get()), dest_.Width,
                              dest_.Height, dest_.X, dest_.Y, rects_.data(),
                              static_cast<int>(rects_.size() / 4), barsBlack_ ? 0 : 1)) {
        RepaintWhole();
        return Fail("the picture cannot be put onto the canvas");
    }
    whole_ = false;
    barsBlack_ = true;
    return true;
}

bool WebDisplay::ShowPicture(const std::uint16_t* pixels, int pitch, int width, int height, int x, int y)
{
    const present::ScreenState state = present::StateOf(lost_, made_ && finder_);
    if (std::string why = logical_.Refusal(state, pixels, width, height); !why.empty())
        return Fail(std::move(why));
    const present::LogicalScreen::Shown shown = logical_.Over(pixels, pitch, width, height, x, y);
    return Present(shown.Pixels, shown.Pitch);
}

void WebDisplay::PollRefresh()
{
    if (!made_) {
        facts_ = {RefreshTie::Free, project1_refresh_rate(), path_};
        return;
    }
    facts_ = {RefreshTie::Frames, project1_refresh_rate(), path_};
    facts_.Frame = static_cast<std::uint32_t>(project1_frames_begun());
}

void WebDisplay::Close()
{
    made_ = false;
    logical_.Drop();
    finder_.reset();
    scaler_.reset();
    picture_.reset();
    canvasWidth_ = canvasHeight_ = 0;
}

// ---- keyboard ----------------------------------------------------------------

bool WebKeyboard::Read(KeyArray& keys)
{
    std::uint8_t down[256];
    project1_read_keys(down);
    for (std::size_t i = 0; i < keys.size(); ++i)
        keys[i] = down[i] != 0;
    keys[vk::Shift] = keys[vk::LShift] || keys[vk::RShift];
    keys[vk::Control] = keys[vk::LControl] || keys[vk::RControl];
    keys[vk::Menu] = keys[vk::LMenu] || keys[vk::RMenu];
    return true;
}

void WebKeyboard::Claim(const KeyArray& keys)
{
    std::uint8_t claimed[256];
    for (std::size_t i = 0; i < keys.size(); ++i)
        claimed[i] = keys[i] ? 1 : 0;
    project1_claim_keys(claimed);
}

// ---- gamepad -----------------------------------------------------------------

void WebGamepad::Update() { count_ = project1_gamepad_count(); }

bool WebGamepad::Open(int id, AutoCentre)
{
    Close();
    if (id < 0 || id >= count_)
        return false;
    open_ = id;
    return true;
}

bool WebGamepad::Read(JoystickState& state)
{
    state = JoystickState{};
    if (!IsAttached())
        return false;
    int axes[3] = {0, 0, 0};
    std::uint8_t buttons[32] = {};
    if (!project1_gamepad_read(open_, axes, buttons))
        return false;
    state.X = axes[0];
    state.Y = axes[1];
    state.Z = axes[2];
    for (std::size_t i = 0; i < state.Buttons.size(); ++i)
        state.Buttons[i] = buttons[i] != 0;
    return true;
}

// ---- touch stick -------------------------------------------------------------

bool WebTouchStick::Open(int id, AutoCentre)
{
    open_ = id == 0;
    return open_;
}

bool WebTouchStick::Read(JoystickState& state)
{
    state = JoystickState{};
    state.Min = -Travel;
    state.Max = Travel;
    if (!open_)
        return false;
    project1_touch_read(&state.X, &state.Y, Travel);
    return true;
}

// ---- the bundle --------------------------------------------------------------

WebPlatform::WebPlatform()
{
    project1_page_start();
    window_.OnScreenStale = [this] { display_.RepaintWhole(); };
}

Platform WebPlatform::Bundle(IText& text)
{
    return {clock_, window_, box_, display_, keyboard_, gamepad_, text, touch_};
}

} // namespace platform::web
