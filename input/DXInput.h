#pragma once
// The input component of the main form: the joystick, the keyboard, the
// mouse and the page's touch stick folded into one set of input states,
// polled once per tick.
//
// TForm1 creates DXInput1 with the form (the constructor applies the form's
// settings, the stored key table among them), calls Open() once the form has
// loaded, ApplicationActivated() / ApplicationDeactivated() when the program
// becomes the active application or stops being it, and PollStates() at the
// start of every tick, then reads States.

#include "input/InputStates.h"
#include "input/KeyTable.h"
#include "platform/Platform.h"

namespace input {

class TDXInput;

// A joystick read through the seam and scaled per axis: the first of the
// system's, or the touch stick (the same four states, the same dead zone).
class TJoystick {
public:
    bool Enabled = true;
    bool BindInputStates = true;
    bool ForceFeedback = false;
    int ID = 0;
    bool AutoCenter = true;
    int DeadZoneX = 50, DeadZoneY = 50, DeadZoneZ = 50;
    int RangeX = 1000, RangeY = 1000, RangeZ = 1000;

    // The last read: the states and the scaled axes (0 when not read).
    TInputStates States;
    int X = 0, Y = 0, Z = 0;

private:
    friend class TDXInput;
    explicit TJoystick(platform::IJoystick& device) : device_(device) {}
    // Opens the stick at ID when one is attached and none is open.
    void OpenIfAttached();
    void Close();
    // mayRead: the window lets devices be read now (ActiveOnly).
    void Read(bool mayRead);
    platform::IJoystick& device_;
};

// The keyboard, as 256 keys by virtual-key code, matched against Assigns.
class TKeyboard {
public:
    bool Enabled = true;
    bool BindInputStates = true;
    bool ForceFeedback = false;
    KeyAssigns Assigns{};

    TInputStates States;

private:
    friend class TDXInput;
    explicit TKeyboard(platform::IKeyboard& device) : device_(device) {}
    void Read(bool mayRead);
    // Every key some row of Assigns names.
    platform::KeyArray Claimed() const;
    platform::IKeyboard& device_;
    bool ready_ = false;
};

// Never opened with the form's settings; it yields nothing.
class TMouse {
public:
    bool Enabled = false;
    bool BindInputStates = false;
    bool ForceFeedback = false;

    TInputStates States;
};

class TDXInput {
public:
    // keyAssigns: the form's stored key table, given to the keyboard.
    TDXInput(platform::IKeyboard& keyboard, platform::IJoystick& joystick, platform::IJoystick& touchStick,
             platform::IWindow& window, StoredKeyAssigns keyAssigns);
    ~TDXInput();
    TDXInput(const TDXInput&) = delete;
    TDXInput& operator=(const TDXInput&) = delete;

    // Devices are read only while the form's window has the input focus.
    bool ActiveOnly = true;
    // Read in this order.
    TJoystick Joystick;
    TKeyboard Keyboard;
    TMouse Mouse;
    // A finger on the page's screen, where there is one (a phone, a tablet).
    TJoystick TouchStick;

    // The visible set, refreshed by PollStates; the program only reads it.
    TInputStates States;

    // After the form has loaded, before its window is shown: opens the devices
    // (the keyboard claims the keys of its table) and polls once.
    void Open();
    // The program became the active application: takes the devices up again.
    void ApplicationActivated();
    // The program is no longer active: lets the joysticks go, so that nothing
    // polls them while no tick runs.
    void ApplicationDeactivated();
    // Reads every device once and refreshes States.
    void PollStates();

private:
    platform::IWindow& window_;
    TInputStates previousUnion_;
};

} // namespace input
