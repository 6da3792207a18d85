#pragma once
// The display device on SDL2. The requested mode is provided logically: the
// window covers its whole screen (desktop full screen, so the desktop's own
// mode never changes), the 16-bit picture goes into an RGB565 streaming
// texture of the mode's size, and that texture is scaled to the largest
// rectangle of the mode's aspect that fits, centred between black bars. At
// 1:1 the texture is the mode's size and goes straight to the window; at any
// other scale the picture is scaled here (SharpScaler: nearest-neighbour at a
// whole-number scale, otherwise nearest up to the next whole multiple and then
// linear down) into a texture of the rectangle's size, which again goes 1:1.
//
// Used by TDXDraw through IDisplayDevice; the window's event pump calls
// MarkLost when SDL reports that render targets or the device were reset.

#include <SDL.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Platform.h"
#include "platform/sdl/SharpScale.h"

namespace platform::sdl {

class SdlDisplay : public IDisplayDevice {
public:
    // window gives the main window's handle, or nullptr while there is none.
    explicit SdlDisplay(std::function<SDL_Window*()> window);
    ~SdlDisplay() override;
    SdlDisplay(const SdlDisplay&) = delete;
    SdlDisplay& operator=(const SdlDisplay&) = delete;

    OpenResult Open() override;
    // Every size the screen can show at 16 bits: the usual ones, the
    // desktop's and the display's own modes.
    std::vector<DisplayMode> Modes() override;
    bool SetMode(const DisplayMode& mode) override;
    bool MakeScreen() override;
    bool MakeSurface(int width, int height) override;
    bool ScreenLost() override { return lost_; }
    bool RestoreScreen() override;
    void ClearScreen() override;
    bool ShowPicture(const std::uint16_t* pixels, int pitch, int width, int height, int x,
                     int y) override;
    // SDL's vsync cannot be trusted to throttle, so it is never asked for.
    bool ShowBlocksForRefresh() override { return false; }
    int RefreshRate() override;
    int PixelsPerInch() override;
    void Close() override;

    // The textures (or the whole renderer) are gone; the next restore makes them again.
    void MarkLost() { lost_ = true; }
    // Told the logical screen size when a mode has been set (the window's
    // client size as the program sees it).
    std::function<void(int width, int height)> OnModeSet;

    // Where the picture lands in the window's pixels; for tests.
    SDL_Rect PictureRect() const { return dest_; }

private:
    SDL_Window* Window() const { return window_ ? window_() : nullptr; }
    int DisplayIndex() const;
    void DestroyScreen();
    bool Layout();
    bool UploadAll();
    bool Upload(const std::uint16_t* source, int pitch);

    std::function<SDL_Window*()> window_;
    std::optional<DisplayMode> mode_;
    SDL_Renderer* renderer_ = nullptr;
    // The logical screen, kept here: a picture smaller than the screen leaves
    // the rest as it was.
    std::vector<std::uint16_t> logical_;
    // Whether logical_ holds what the screen shows (not after a whole picture).
    bool logicalCurrent_ = true;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    // RGB565, streaming: the logical screen itself at 1:1, else its scaled copy.
    SDL_Texture* texture_ = nullptr;
    std::unique_ptr<SharpScaler> scaler_; // none at 1:1
    int outputWidth_ = 0;
    int outputHeight_ = 0;
    SDL_Rect dest_{0, 0, 0, 0};
    bool clearBars_ = true;
    // The software renderer keeps the window's pixels between presents, so
    // the bars need clearing only when the layout changes.
    bool keepsPixels_ = false;
    bool lost_ = false;
};

} // namespace platform::sdl
