/*
 * Checks that TDXInput, fed by the SDL keyboard and joystick wrappers, turns SDL's key array and a
 * virtual joystick into input states. Each test runs SDL's video and joystick subsystems on the
 * dummy driver. Keys are pressed by writing SDL's own keyboard state array, and the stick is a
 * virtual device moved through the handle the fixture keeps. Poll runs PollStates and returns a
 * copy of the states it produced. Clearing Window.Focused and then calling ApplicationDeactivated
 * or ApplicationActivated decides whether the wrapper holds the stick open.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "Unit1Stored.h"
#include "input/DXInput.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/tests/FocusWindow.h"

namespace {

using namespace input;
using platform::sdl::NoTouchStick;
using platform::sdl::SdlJoystick;
using platform::sdl::SdlKeyboard;

using sdltest::FocusWindow;

// SDL on its dummy driver, with no stick of the machine's own in the way.
class SdlInput : public testing::Test {
protected:
    void SetUp() override
    {
        // The driver is chosen when video starts, so it must be set before SDL_InitSubSystem. The
        // hint lets stick events through even though the dummy window never has focus.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        // Set only after the ASSERT passes, because a failed ASSERT returns from SetUp and
        // TearDown must not quit subsystems that never started.
        started_ = true;
        // A real stick would be seen alongside the virtual one. The skip comes after started_ is
        // set, so TearDown still quits SDL.
        if (SDL_NumJoysticks() != 0)
            GTEST_SKIP() << "a joystick is attached to this machine";
    }
    void TearDown() override
    {
        Input.ApplicationDeactivated(); // lets go of the stick while SDL still runs
        // Runs after Input has let go, so the wrapper never holds a stick that has been detached
        // and closed under it.
        ReleaseStick();
        if (started_)
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK);
    }

    // Attaches a virtual stick of three axes and 32 buttons and holds a handle
    // to it through which the test moves it.
    void AttachStick()
    {
        // Three axes, 32 buttons and no hats. The result is a device index, not an instance ID.
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 3, 32, 0);
        ASSERT_GE(index, 0) << SDL_GetError();
        stick_ = SDL_JoystickOpen(index);
        ASSERT_NE(stick_, nullptr) << SDL_GetError();
        // Puts every axis at 0 and releases every button, so no test starts with input held.
        Centre();
    }
    void DetachStick()
    {
        // Detaching takes a device index, and indexes can shift as sticks come and go. The stick
        // is therefore found again by its instance ID.
        const SDL_JoystickID id = SDL_JoystickInstanceID(stick_);
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id) {
                ASSERT_EQ(SDL_JoystickDetachVirtual(i), 0) << SDL_GetError();
            }
        }
    }
    void ReleaseStick()
    {
        if (!stick_)
            return;
        // StickDetachedWhileOpen has already detached it. Detaching only while it is attached
        // avoids failing a second time, and the handle is closed either way.
        if (SDL_JoystickGetAttached(stick_))
            DetachStick();
        SDL_JoystickClose(stick_);
        stick_ = nullptr;
    }
    void Centre()
    {
        for (int axis = 0; axis < 3; ++axis)
            SDL_JoystickSetVirtualAxis(stick_, axis, 0);
        for (int b = 0; b < 32; ++b)
            SDL_JoystickSetVirtualButton(stick_, b, SDL_RELEASED);
    }
    TInputStates Poll()
    {
        Input.PollStates();
        return Input.States;
    }

    SDL_Joystick* stick_ = nullptr;
    bool started_ = false;
    FocusWindow Window;
    SdlKeyboard Keyboard;
    SdlJoystick Joystick;
    NoTouchStick TouchStick;
    // Declared after Window, Keyboard, Joystick and TouchStick, because members are built in
    // declaration order and Input is given all four.
    TDXInput Input{Keyboard, Joystick, TouchStick, Window, Form1KeyAssigns()};
};

// One row of the binding table: a physical key, the virtual key code it must map to, and the state
// it must give.
struct TableKey {
    SDL_Scancode Scancode;
    int VirtualKey;
    TInputState State;
};

// Every key of the binding table, by physical key.
// clang-format off
const TableKey TableKeys[] = {
    {SDL_SCANCODE_K, 0x4B, inUp},           {SDL_SCANCODE_UP, 0x26, inUp},
    {SDL_SCANCODE_KP_8, 0x68, inUp},        {SDL_SCANCODE_J, 0x4A, inDown},
    {SDL_SCANCODE_DOWN, 0x28, inDown},      {SDL_SCANCODE_KP_2, 0x62, inDown},
    {SDL_SCANCODE_H, 0x48, inLeft},         {SDL_SCANCODE_LEFT, 0x25, inLeft},
    {SDL_SCANCODE_KP_4, 0x64, inLeft},      {SDL_SCANCODE_L, 0x4C, inRight},
    {SDL_SCANCODE_RIGHT, 0x27, inRight},    {SDL_SCANCODE_KP_6, 0x66, inRight},
    {SDL_SCANCODE_Z, 0x5A, inButton1},      {SDL_SCANCODE_SPACE, 0x20, inButton1},
    {SDL_SCANCODE_X, 0x58, inButton2},      {SDL_SCANCODE_RETURN, 0x0D, inButton2},
    {SDL_SCANCODE_KP_ENTER, 0x0D, inButton2}, {SDL_SCANCODE_F2, 0x71, inButton9},
};
// clang-format on

// Every key of the table by its position in SDL's key array. The array is
// written here as SDL's event pump would: the dummy driver has no key events,
// and the mapping reads no modifier, so Num Lock changes nothing here; the
// keypad with Num Lock on and off, through real key events, is
// tests/x11/KeypadTest.
TEST_F(SdlInput, EveryTableKeyByItsPosition)
{
    // SDL hands out its internal array. Writing into it here does what the event pump would
    // otherwise do.
    auto* sdlKeys = const_cast<Uint8*>(SDL_GetKeyboardState(nullptr));
    Input.Open();
    for (const TableKey& key : TableKeys) {
        const char* name = SDL_GetScancodeName(key.Scancode);
        EXPECT_EQ(platform::sdl::VirtualKeyOfScancode(key.Scancode), key.VirtualKey) << name;

        // Only one key is down at a time, so exactly one of the 256 codes must read as pressed and
        // Poll must give only that key's state. The key is cleared before the next row.
        sdlKeys[key.Scancode] = 1;
        platform::KeyArray keys{};
        ASSERT_TRUE(Keyboard.Read(keys));
        for (int vk = 0; vk < 256; ++vk)
            EXPECT_EQ(keys[vk], vk == key.VirtualKey) << name << ", vk " << vk;
        EXPECT_EQ(Poll(), (TInputStates{key.State})) << name;
        sdlKeys[key.Scancode] = 0;
    }
    // With every key released again, no state remains.
    EXPECT_TRUE(Poll().Empty());
}

TEST_F(SdlInput, OtherKeysMapByPosition)
{
    using platform::sdl::VirtualKeyOfScancode;
    EXPECT_EQ(VirtualKeyOfScancode(SDL_SCANCODE_A), 0x41);
    EXPECT_EQ(VirtualKeyOfScancode(SDL_SCANCODE_0), 0x30);
    EXPECT_EQ(VirtualKeyOfScancode(SDL_SCANCODE_KP_0), 0x60);
    EXPECT_EQ(VirtualKeyOfScancode(SDL_SCANCODE_KP_9), 0x69);
    EXPECT_EQ(VirtualKeyOfScancode(SDL_SCANCODE_F4), 0x73);
    EXPECT_EQ(VirtualKeyOfScancode(SDL_SCANCODE_ESCAPE), 0x1B);
    // An unknown key, a key with no code, and indexes outside 0 to SDL_NUM_SCANCODES-1 all give 0.
    EXPECT_EQ(VirtualKeyOfScancode(SDL_SCANCODE_UNKNOWN), 0);
    EXPECT_EQ(VirtualKeyOfScancode(SDL_SCANCODE_MUTE), 0);
    EXPECT_EQ(VirtualKeyOfScancode(-1), 0);
    EXPECT_EQ(VirtualKeyOfScancode(SDL_NUM_SCANCODES), 0);

    // Either Alt also marks the common Alt code; a short array is read as far as it goes.
    Uint8 state[SDL_SCANCODE_RALT + 1] = {};
    state[SDL_SCANCODE_RALT] = 1;
    platform::KeyArray keys{};
    // The length includes RALT, so both the right-Alt code and the shared Alt code are set, but
    // Shift is not.
    platform::sdl::MapKeyState(state, SDL_SCANCODE_RALT + 1, keys);
    EXPECT_TRUE(keys[0xA5]);
    EXPECT_TRUE(keys[0x12]);
    EXPECT_FALSE(keys[0x10]);
    // The same array, not cleared in between, must lose 0x12. With RALT now just past the given
    // length, this holds only if MapKeyState rewrites entries it does not set.
    platform::sdl::MapKeyState(state, SDL_SCANCODE_RALT, keys);
    EXPECT_FALSE(keys[0x12]);
}

TEST_F(SdlInput, StickAxesAndButtonsGiveTheStates)
{
    AttachStick();
    Input.Open();
    ASSERT_TRUE(Joystick.IsOpen());
    EXPECT_TRUE(Poll().Empty());

    struct {
        const char* Name;
        Sint16 X, Y, Z;
        TInputStates Expected;
        // These expectations fit a scale where half deflection reads 0 and full reads 1000. At 60
        // %, (0.6 − 0.5) / 0.5 × 1000 = 200, while 40 % lies inside the dead range and gives
        // nothing. -32768 is capped at -1000, and a positive Y means pulled back.
        int ScaledX;
    } cases[] = {
        {"centred", 0, 0, 0, {}, 0},
        {"40 % right", 13107, 0, 0, {}, 0},
        {"60 % right", 19660, 0, 0, {inRight}, 200},
        {"fully right", 32767, 0, 0, {inRight}, 1000},
        {"fully left and forward", -32768, -32768, 0, {inLeft, inUp}, -1000},
        {"pulled back", 0, 32767, 0, {inDown}, 0},
        {"Z sets nothing", 0, 0, 32767, {}, 0},
    };
    for (const auto& c : cases) {
        SDL_JoystickSetVirtualAxis(stick_, 0, c.X);
        SDL_JoystickSetVirtualAxis(stick_, 1, c.Y);
        SDL_JoystickSetVirtualAxis(stick_, 2, c.Z);
        EXPECT_EQ(Poll(), c.Expected) << c.Name;
        EXPECT_EQ(Input.Joystick.X, c.ScaledX) << c.Name;
    }

    Centre();
    SDL_JoystickSetVirtualButton(stick_, 0, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(stick_, 8, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(stick_, 31, SDL_PRESSED);
    // Stick button n gives inButton(n+1): 0, 8 and 31 give 1, 9 and 32.
    EXPECT_EQ(Poll(), (TInputStates{inButton1, inButton9, inButton32}));
    Centre();
    EXPECT_TRUE(Poll().Empty());
}

TEST_F(SdlInput, StickLetGoWhileInactive)
{
    AttachStick();
    Input.Open();
    ASSERT_TRUE(Joystick.IsOpen());
    // Focus is cleared before deactivation, as it would be when the window really loses focus.
    Window.Focused = false;
    Input.ApplicationDeactivated();
    EXPECT_FALSE(Joystick.IsOpen());

    // Moved while the wrapper has the stick closed. After reactivation, the first poll must read
    // the position at that moment.
    SDL_JoystickSetVirtualAxis(stick_, 1, -32768);
    Window.Focused = true;
    Input.ApplicationActivated();
    EXPECT_TRUE(Joystick.IsOpen());
    EXPECT_EQ(Poll(), (TInputStates{inUp}));
}

TEST_F(SdlInput, StickAttachedAfterStart)
{
    Input.Open();
    EXPECT_FALSE(Joystick.IsOpen());
    // Open finds no stick. A stick attached later is picked up and opened by a later poll.
    EXPECT_TRUE(Poll().Empty());

    AttachStick();
    SDL_JoystickSetVirtualAxis(stick_, 0, 32767);
    EXPECT_EQ(Poll(), (TInputStates{inRight}));
    EXPECT_TRUE(Joystick.IsOpen());
}

TEST_F(SdlInput, StickDetachedWhileOpen)
{
    AttachStick();
    Input.Open();
    SDL_JoystickSetVirtualAxis(stick_, 0, -32768);
    SDL_JoystickSetVirtualButton(stick_, 3, SDL_PRESSED);
    ASSERT_EQ(Poll(), (TInputStates{inLeft, inButton4}));

    // The joystick's left and button 4 must vanish while the keyboard keeps working. The second
    // poll checks that the closed stick is not reopened or left failing.
    DetachStick();
    auto* sdlKeys = const_cast<Uint8*>(SDL_GetKeyboardState(nullptr));
    sdlKeys[SDL_SCANCODE_UP] = 1;
    EXPECT_EQ(Poll(), (TInputStates{inUp}));
    EXPECT_FALSE(Joystick.IsOpen());
    EXPECT_EQ(Poll(), (TInputStates{inUp}));
    sdlKeys[SDL_SCANCODE_UP] = 0;

    platform::JoystickState state;
    // A closed stick reports no reading.
    EXPECT_FALSE(Joystick.Read(state));
}

} // namespace
