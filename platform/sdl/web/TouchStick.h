#pragma once
// The page's touch stick (Emscripten only): one finger on a phone's or a
// tablet's screen makes a joystick of it. A finger put down anywhere on the
// page starts a stick there, of a radius of a sixth of the picture's shorter
// side; its X and Y are the finger's way from that point, the radius being
// the travel's end, so that the input component's dead zone of half the
// travel holds until the finger is more than half the radius away. Lifting
// the finger centres it; a second finger is ignored while the first is
// down. The stick's ring and knob are shown while the finger is down, in a
// layer of their own over the canvas: never in the picture.
//
// The page's touches only move the finger the stick reads: TDXInput reads
// the stick at its poll, as it reads a joystick. The page itself never
// scrolls, zooms, selects or offers its menu on a touch, and the first touch
// lifted asks for full screen, as the first key does.
//
// SdlPlatform makes one in a browser; making it starts listening to the
// page's touches.

#include "platform/Platform.h"

namespace platform::sdl::web {

class WebTouchStick : public IJoystick {
public:
    // The end of the travel each way.
    static constexpr int Travel = 32767;

    WebTouchStick();
    void Update() override {}
    // A page can always be touched, if only by a finger that never comes.
    int Count() override { return 1; }
    bool Open(int id, AutoCentre centre) override;
    void Close() override { open_ = false; }
    bool IsOpen() override { return open_; }
    bool IsAttached() override { return open_; }
    // X and Y from -Travel to +Travel (Y grows downward, toward the player);
    // centred while no finger is down.
    bool Read(JoystickState& state) override;

private:
    bool open_ = false;
};

} // namespace platform::sdl::web
