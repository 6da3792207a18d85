#pragma once
// The SDL side of the seam's keyboard and joystick. SdlPlatform makes one of
// each after SDL has been started with video and joysticks; TDXInput reads
// them on every poll.

#include <cstdint>

#include "platform/Platform.h"

struct _SDL_Joystick;
struct _SDL_Haptic;

namespace platform::sdl {

// The Windows virtual-key code of the physical key with this SDL scancode, 0
// for keys that have none. Keypad digits give the keypad codes 0x60 ... 0x69
// and keypad Enter gives Enter, whatever Num Lock says.
int VirtualKeyOfScancode(int scancode);

// Turns SDL's key state array (count entries by scancode, nonzero = down) into
// keys by virtual-key code. Either-side Shift, Ctrl and Alt also mark their
// common codes.
void MapKeyState(const std::uint8_t* state, int count, KeyArray& keys);

// The keys as SDL last saw them; kept up to date by the event pump.
class SdlKeyboard : public IKeyboard {
public:
    bool Read(KeyArray& keys) override;
};

// Where nothing can be touched (the desktop): a touch stick never attached.
class NoTouchStick : public IJoystick {
public:
    void Update() override {}
    int Count() override { return 0; }
    bool Open(int, AutoCentre) override { return false; }
    void Close() override {}
    bool IsOpen() override { return false; }
    bool IsAttached() override { return false; }
    bool Read(JoystickState& state) override
    {
        state = JoystickState{};
        return false;
    }
};

// One SDL joystick at a time. Closing it matters: while any joystick is open,
// SDL's event wait polls every millisecond instead of sleeping.
class SdlJoystick : public IJoystick {
public:
    SdlJoystick() = default;
    ~SdlJoystick() override;
    SdlJoystick(const SdlJoystick&) = delete;
    SdlJoystick& operator=(const SdlJoystick&) = delete;

    void Update() override;
    int Count() override;
    bool Open(int id, AutoCentre centre) override;
    void Close() override;
    bool IsOpen() override { return joystick_ != nullptr; }
    bool IsAttached() override;
    bool Read(JoystickState& state) override;

private:
    void StartAutoCentre();

    _SDL_Joystick* joystick_ = nullptr;
    _SDL_Haptic* haptic_ = nullptr;
    int axes_ = 0;
    int buttons_ = 0;
    bool hapticStarted_ = false;
};

} // namespace platform::sdl
