/*
 * Runs the display component's lifetime. Initialize opens the device, sets a full-screen mode when
 * asked, makes the screen and a main-memory back buffer, and then a restore pass clears both and
 * tells the listeners. Finalize tells the listeners and releases everything through ReleaseAll. A
 * Suspend counter holds off presents and restore passes while these run, so drawing from a
 * listener during a notification cannot re-enter them. PresentFrame restores lost surfaces,
 * centres the back buffer in the component and, when paced, waits on the FramePacer around
 * ShowPicture.
 */
#include "display/DXDraw.h"

#include <algorithm>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>

#include "base/Exception.h"

void DXDrawDisplay::SetBitCount(int bitCount)
{
    if (!display::IsValidBitCount(bitCount))
        throw EDXDrawError("It should be either of 8 or 16 or 24 or 32");
    bitCount_ = bitCount;
}

// Presents and restore passes are skipped while one of these is alive;
// the suspension ends on every way out, failures included.
struct TDXDraw::Suspend {
    // The counter is a count rather than a flag, so suspensions may nest; only the outermost one's
    // end lets presents run again.
    explicit Suspend(int& counter) : counter_(counter) { ++counter_; }
    ~Suspend() { --counter_; }
    Suspend(const Suspend&) = delete;
    Suspend& operator=(const Suspend&) = delete;
    int& counter_;
};

TDXDraw::TDXDraw(platform::IDisplayDevice& device, platform::IClock& clock, platform::IText& text,
                 std::function<std::pair<int, int>()> size)
    : device_(device), text_(text), size_(std::move(size)), pacer_(clock)
{
}

TDXDraw::~TDXDraw()
{
    // Finalize rethrows a listener's failure only after releasing everything, and a destructor
    // must not let it escape.
    try {
        Finalize();
    } catch (...) {
        // A listener failed while the form goes away; the screen is released anyway.
    }
}

TDXDrawOptions TDXDraw::ActiveOptions() const
{
    // Once initialised, everything but the live options stays as it was at Initialize, so
    // activeAtInit_ is passed as the base.
    return initialized_ ? display::DeriveActiveOptions(Options, activeAtInit_, DisplayState::Initialized)
                        : display::DeriveActiveOptions(Options, {}, DisplayState::NotInitialized);
}

void TDXDraw::AddListener(IDXDrawListener* listener)
{
    // Null and duplicate listeners are ignored, so each listener is told once per notification.
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void TDXDraw::Notify(void (IDXDrawListener::*what)())
{
    // A copy: a listener may remove itself while it is told.
    const std::vector<IDXDrawListener*> listeners = listeners_;
    for (IDXDrawListener* l : listeners)
        (l->*what)();
}

std::pair<int, int> TDXDraw::ComponentSize() const
{
    // In full screen the window covers the whole screen of the mode that was
    // set, and the component fills the window.
    if (mode_ && ActiveOptions().Contains(doFullScreen))
        return {mode_->Width, mode_->Height};
    // Without a size callback, the stored Width and Height stand in for the client area.
    return size_ ? size_() : std::pair<int, int>{Width, Height};
}

void TDXDraw::WindowShown()
{
    if (AutoInitialize && !attempted_)
        Initialize();
}

void TDXDraw::SurfacesLost()
{
    if (!backBuffer_)
        return;
    // Repaint reaches PresentFrame, which sees the lost flag and runs a restore pass before it
    // shows anything.
    backBuffer_->SetLost(true);
    // Restore at once, as a repaint would: otherwise every tick would fail at
    // the canvas before it reached the present that restores.
    Repaint();
}

void TDXDraw::Initialize()
{
    if (attempted_)
        return;
    // This is set before anything can throw, so a failed attempt also counts and is never retried.
    attempted_ = true;
    // This is taken before initialized_ is set, so the not-initialised derivation applies; for
    // example, without doFullScreen, doFlip is dropped.
    const TDXDrawOptions active = ActiveOptions();
    {
        Suspend suspend(suspended_);
        try {
            switch (device_.Open()) {
            case platform::OpenResult::Ok: break;
            case platform::OpenResult::CannotCreate:
                throw EDirectDrawError("DirectDraw cannot be initialized", device_.LastFailure());
            case platform::OpenResult::LacksRequiredInterface:
                throw EDirectDrawError("Necessary since DirectX 7", device_.LastFailure());
            }
            deviceOpen_ = true;

            // This has to come before AutoSize: it sets mode_, and ComponentSize then reports the
            // mode's size as the surface size.
            if (active.Contains(doFullScreen))
                SetFullScreenMode();

            if (AutoSize) {
                const auto [width, height] = ComponentSize();
                SurfaceWidth = width;
                SurfaceHeight = height;
            }

            if (!device_.MakeScreen())
                throw EDXDrawError("Primary Surface cannot be made", device_.LastFailure());

            // A zero or negative surface size becomes 1, so the smallest back buffer is 1x1.
            const int width = std::max(SurfaceWidth, 1);
            const int height = std::max(SurfaceHeight, 1);
            if (!device_.MakeSurface(width, height))
                throw EDXDrawError("Surface cannot be made", device_.LastFailure());
            backBuffer_ = TryMakeSurface(width, height);
            if (!backBuffer_)
                throw EDXDrawError("Surface cannot be made", NoMemoryFor(width, height));
        } catch (...) {
            // Whatever was made is released and the device is closed if it was opened;
            // initialized_ is still false here.
            ReleaseAll();
            throw;
        }
        // Both are set before Notify, so listeners already get a non-null BackBuffer and the
        // frozen options.
        initialized_ = true;
        activeAtInit_ = active;
        Notify(&IDXDrawListener::DXDrawInitialized);
    }
    // This runs after the Suspend scope ends, because RestorePass does nothing while suspended; it
    // gives the first clear and the SurfacesReady notice.
    RestorePass();
}

// The display mode nearest to Display that the device takes, set, and
// Display made to say what it is; Initialize calls it for doFullScreen.
void TDXDraw::SetFullScreenMode()
{
    display::DisplayModeRequest request{{Display.Width, Display.Height, Display.BitCount()},
                                        Display.FixedBitCount,
                                        Display.FixedRatio,
                                        Display.FixedSize};
    // The exact request is tried first, then a substitute, each through device_.SetMode; a null
    // result means no mode was set.
    mode_ = display::ChooseDisplayMode(request, device_.Modes(),
                                       [this](const platform::DisplayMode& m) { return device_.SetMode(m); });
    if (!mode_) {
        throw EDXDrawError("Display mode cannot be changed (" + std::to_string(Display.Width) + "x" +
                               std::to_string(Display.Height) + " " + std::to_string(Display.BitCount()) +
                               "bit)",
                           device_.LastFailure());
    }
    Display.Width = mode_->Width;
    Display.Height = mode_->Height;
    // The bit count is copied only when valid, so SetBitCount cannot throw here and the old count
    // is kept otherwise.
    if (display::IsValidBitCount(mode_->BitCount))
        Display.SetBitCount(mode_->BitCount);
}

void TDXDraw::ReleaseAll()
{
    canvas_.reset();
    backBuffer_.reset();
    mode_.reset();
    if (deviceOpen_) {
        deviceOpen_ = false;
        device_.Close();
    }
    pacer_.Reset();
}

void TDXDraw::Finalize()
{
    // Nothing held means nothing to do, so the destructor after WindowDestroyed is a no-op.
    if (!initialized_ && !deviceOpen_ && !backBuffer_)
        return;
    Suspend suspend(suspended_);
    std::exception_ptr failure;
    if (initialized_) {
        try {
            // A failing listener must not stop the release; its exception is kept and rethrown
            // once the screen is let go.
            Notify(&IDXDrawListener::DXDrawFinalizing);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // This is cleared before ReleaseAll, so BackBuffer returns nullptr from here on.
    initialized_ = false;
    ReleaseAll();
    if (failure)
        std::rethrow_exception(failure);
}

void TDXDraw::FillSurface(std::uint16_t value)
{
    if (backBuffer_ && initialized_ && !backBuffer_->IsLost())
        backBuffer_->Fill(value);
}

TDirectDrawSurfaceCanvas& TDXDraw::DrawingCanvas()
{
    TDirectDrawSurface* const surface = BackBuffer();
    // A lost screen marks the back buffer lost too, so the next present goes through a restore
    // pass.
    if (surface && device_.ScreenLost())
        surface->SetLost(true);
    // The canvas is remade whenever the back buffer it wraps changes; with no back buffer it wraps
    // nullptr.
    if (!canvas_ || canvas_->Surface() != surface)
        canvas_ = std::make_unique<TDirectDrawSurfaceCanvas>(surface, text_, device_.PixelsPerInch());
    return *canvas_;
}

bool TDXDraw::RestorePass()
{
    // This returns false while suspended, so a restore requested from inside a notification does
    // not recurse.
    if (!initialized_ || suspended_ > 0 || !backBuffer_)
        return false;
    Suspend suspend(suspended_);
    // When the device cannot restore the screen, the back buffer stays as it was and the caller
    // drops the frame.
    if (device_.ScreenLost() && !device_.RestoreScreen())
        return false;
    // The back buffer lives in main memory: nothing of it is gone but the
    // drawing context it had handed out.
    backBuffer_->SetLost(false);
    if (canvas_)
        canvas_->ReleaseContext();
    device_.ClearScreen();
    backBuffer_->Fill(0);
    Notify(&IDXDrawListener::DXDrawSurfacesReady);
    return true;
}

void TDXDraw::Present() { PresentFrame(VBlank::Wait); }

void TDXDraw::Repaint() { PresentFrame(VBlank::NoWait); }

void TDXDraw::PresentFrame(VBlank wait)
{
    if (!initialized_ || suspended_ > 0 || !backBuffer_)
        return;
    if (device_.ScreenLost() || backBuffer_->IsLost()) {
        // The frame is dropped when the pass did not run or left either surface lost.
        if (!RestorePass() || device_.ScreenLost() || backBuffer_->IsLost())
            return;
    }
    // A surface whose drawing context is out cannot be copied.
    if (canvas_ && canvas_->HoldsContext())
        return;

    const TDXDrawOptions active = ActiveOptions();
    const auto [componentWidth, componentHeight] = ComponentSize();
    int x = 0;
    int y = 0;
    if (active.Contains(doCenter)) {
        // A component of 1024x768 and a buffer of 800x600 give x = 112 and y = 84; a buffer larger
        // than the component gives negative offsets.
        x += (componentWidth - backBuffer_->Width()) / 2;
        y += (componentHeight - backBuffer_->Height()) / 2;
    }
    // Repaint is never paced, and doWaitVBlank is one of the options that can change while
    // initialised.
    const bool paced = wait == VBlank::Wait && active.Contains(doWaitVBlank);
    if (paced) {
        device_.PollRefresh();
        pacer_.Wait(device_.Refresh());
    }
    device_.ShowPicture(backBuffer_->Pixels(), backBuffer_->Pitch(), backBuffer_->Width(),
                        backBuffer_->Height(), x, y);
    // The pacer is told of a present only when it also waited for it.
    if (paced)
        pacer_.Shown();
}

std::uint64_t TDXDraw::NextTickDueUs()
{
    // Returning 0 means the tick is due at once.
    if (!initialized_ || suspended_ > 0 || !backBuffer_ || !ActiveOptions().Contains(doWaitVBlank))
        return 0;
    device_.PollRefresh();
    return pacer_.NextTickDueUs(device_.Refresh());
}
