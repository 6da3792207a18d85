#pragma once
// The plainest ways SDL itself offers of doing what the program does, for the
// benchmarks to measure the program against: the same frame drawn by SDL's
// own software renderer, and a 16-bit frame shown the fastest way SDL can.
// Nothing in the program uses them. SDL's video must be started (SdlPlatform,
// or SDL_Init) before an SdlBarePresent is made.

#include <cstdint>
#include <memory>

#include "platform/Platform.h"

namespace platform::sdl {

// One whole frame by SDL's software renderer into an 800x600 RGB565 surface:
// clear, the background copied, the tank turned and colour-keyed by
// SDL_RenderCopyEx, two status texts from SDL2_ttf.
class SdlSoftwareFrame {
public:
    // back is 800x600, tank tankWidth x tankHeight, both RGB565 without padding.
    SdlSoftwareFrame(const std::uint16_t* back, const std::uint16_t* tank, int tankWidth, int tankHeight,
                     std::uint16_t key, int heading);
    ~SdlSoftwareFrame();
    SdlSoftwareFrame(const SdlSoftwareFrame&) = delete;
    SdlSoftwareFrame& operator=(const SdlSoftwareFrame&) = delete;
    bool Ok() const;

    enum class Texts { MadeOnce, RenderedEachFrame };
    void Frame(Texts texts);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// An RGB565 streaming texture on a window of its own, updated, copied 1:1 and
// presented.
class SdlBarePresent {
public:
    SdlBarePresent(int width, int height);
    ~SdlBarePresent();
    SdlBarePresent(const SdlBarePresent&) = delete;
    SdlBarePresent& operator=(const SdlBarePresent&) = delete;
    bool Ok() const;
    void Show(const std::uint16_t* pixels);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The three ways of showing the program's 800x600 RGB565 picture full screen
// on the current display, for the presenter benchmark, each on a window of
// its own covering the first display: our two presenters through the SDL
// display, and the usual SDL2 way (the default accelerated renderer, an
// RGB565 streaming texture, SDL_RenderSetLogicalSize, SDL_RenderPresent).
// None waits for the refresh.
enum class ShowWay { CpuPresenter, GpuPresenter, UsualSdl };

class SdlShowWay {
public:
    explicit SdlShowWay(ShowWay way);
    ~SdlShowWay();
    SdlShowWay(const SdlShowWay&) = delete;
    SdlShowWay& operator=(const SdlShowWay&) = delete;
    // False when that way cannot be made here (or, for a presenter, when the
    // display fell back to another one).
    bool Ok() const;
    void Show(const std::uint16_t* picture);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The desktop's own size on the first display, as a 16-bit mode.
DisplayMode DesktopMode();

} // namespace platform::sdl
