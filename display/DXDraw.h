#pragma once
// The display component: takes the screen in the requested mode, holds the
// 16-bit back buffer every frame is drawn on, and presents it once per
// refresh. Made by the form with its stored settings; the form's message
// watcher calls the Window* hooks, the tick calls BackBuffer, FillSurface,
// DrawingCanvas and Present.

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/Classes.h"
#include "base/DXDrawListener.h"
#include "base/FrameSchedule.h"
#include "display/DisplayModes.h"
#include "display/FramePacer.h"
#include "platform/Platform.h"
#include "render/Canvas.h"
#include "render/DirectDrawSurface.h"

enum TAlign { alNone, alClient };

// The requested full-screen display mode.
class DXDrawDisplay {
public:
    int Width = 800;
    int Height = 600;
    int BitCount() const { return bitCount_; }
    // Throws EDXDrawError "It should be either of 8 or 16 or 24 or 32" for any
    // other value, and keeps the old one.
    void SetBitCount(int bitCount);
    bool FixedBitCount = true;
    bool FixedRatio = true;
    bool FixedSize = false;

private:
    int bitCount_ = 16;
};

class TDXDraw : public IFrameSchedule {
public:
    // size gives the component's current width and height: the form's client
    // area, which the component fills.
    TDXDraw(platform::IDisplayDevice& device, platform::IClock& clock, platform::IText& text,
            std::function<std::pair<int, int>()> size);
    // Finalises if still initialised.
    ~TDXDraw() override;
    TDXDraw(const TDXDraw&) = delete;
    TDXDraw& operator=(const TDXDraw&) = delete;

    // ---- stored settings ----
    TAlign Align = alClient;
    int Left = 0, Top = 0, Width = 173, Height = 142;
    bool AutoInitialize = true;
    bool AutoSize = true;
    int SurfaceWidth = 173, SurfaceHeight = 142;
    DXDrawDisplay Display;
    // The requested options. The options in force are ActiveOptions().
    TDXDrawOptions Options{doAllowReboot, doWaitVBlank, doCenter, doDirectX7Mode, doHardware, doSelectDriver};
    TColor Color = clBtnFace;

    // The options in force: before initialisation they follow Options at once;
    // while initialised only doWaitVBlank, doStretch and doCenter follow it.
    TDXDrawOptions ActiveOptions() const;

    // The image set's notifications; the listener outlives the display's
    // initialised period.
    void AddListener(IDXDrawListener* listener);

    // ---- the form's hooks ----
    // The window has been shown: initialises the first time, with
    // AutoInitialize. Initialisation failures propagate to the caller.
    void WindowShown();
    // The window is being destroyed: finalises.
    void WindowDestroyed() { Finalize(); }
    // The window must be drawn again: presents without the vertical-blank wait.
    void WindowRepaint() { Repaint(); }
    // The platform reported that the screen's picture resources were lost:
    // repaints at once, which restores them.
    void SurfacesLost();

    // ---- operations ----
    // Takes the screen, sets the display mode, makes the screen and the back
    // buffer and tells the image set. Runs at most once per run; later calls do
    // nothing. On failure everything made so far is released, the display
    // stays not initialised, and EDirectDrawError / EDXDrawError is thrown.
    void Initialize();
    // Tells the image set, releases the back buffer, its canvas and the screen;
    // the desktop keeps its own mode. Does nothing when nothing is held.
    void Finalize();
    bool Initialized() const { return initialized_; }

    // The back buffer; nullptr while the display is not initialised.
    TDirectDrawSurface* BackBuffer() const { return initialized_ ? backBuffer_.get() : nullptr; }
    // Sets every pixel of the back buffer; nothing without one or while lost.
    void FillSurface(std::uint16_t value);
    // The back buffer's canvas, made at the first request and kept until
    // finalisation. Without a back buffer its drawing calls fail.
    TDirectDrawSurfaceCanvas& DrawingCanvas();

    // Shows the back buffer at the next refresh (with doWaitVBlank), centred
    // in the component (with doCenter). Restores lost surfaces first. Does
    // nothing while not initialised or while an initialisation, finalisation,
    // restore runs; a failed show is not reported.
    void Present();
    // Present without the wait for the refresh.
    void Repaint();

    // ---- the frame clock's schedule ----
    // With doWaitVBlank in force on an initialised display, the next tick is
    // due a learned margin before the refresh its picture will be shown at;
    // otherwise at once.
    std::uint64_t NextTickDueUs() override;
    void TickBegins() override { pacer_.TickBegins(); }
    const display::FramePacer& Pacer() const { return pacer_; }

private:
    enum class VBlank { Wait, NoWait };
    void PresentFrame(VBlank wait);
    // Restores the screen and the back buffer, clears both and tells the image
    // set. False when it did not run or a restore failed.
    bool RestorePass();
    void SetFullScreenMode();
    void ReleaseAll();
    std::pair<int, int> ComponentSize() const;
    void Notify(void (IDXDrawListener::*what)());

    struct Suspend;

    platform::IDisplayDevice& device_;
    platform::IText& text_;
    std::function<std::pair<int, int>()> size_;
    display::FramePacer pacer_;
    std::vector<IDXDrawListener*> listeners_;

    bool attempted_ = false;
    bool initialized_ = false;
    bool deviceOpen_ = false;
    int suspended_ = 0;
    TDXDrawOptions activeAtInit_;
    std::optional<platform::DisplayMode> mode_;
    std::unique_ptr<TDirectDrawSurface> backBuffer_;
    std::unique_ptr<TDirectDrawSurfaceCanvas> canvas_;
};
