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
    SdlSoftwareFrame(const std::uint16_t* back, const std::uint16_t* tank, int tankWidth,
                     int tankHeight, std::uint16_t key, int heading);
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

// The desktop's own size on the first display, as a 16-bit mode.
DisplayMode DesktopMode();

} // namespace platform::sdl
