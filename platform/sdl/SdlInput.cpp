#include "platform/sdl/SdlInput.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <utility>

namespace platform::sdl {

namespace {

// Physical key -> Windows virtual-key code, for the keys of a usual keyboard.
constexpr std::pair<SDL_Scancode, std::uint8_t> KeyPairs[] = {
    {SDL_SCANCODE_A, 0x41}, {SDL_SCANCODE_B, 0x42}, {SDL_SCANCODE_C, 0x43},
    {SDL_SCANCODE_D, 0x44}, {SDL_SCANCODE_E, 0x45}, {SDL_SCANCODE_F, 0x46},
    {SDL_SCANCODE_G, 0x47}, {SDL_SCANCODE_H, 0x48}, {SDL_SCANCODE_I, 0x49},
    {SDL_SCANCODE_J, 0x4A}, {SDL_SCANCODE_K, 0x4B}, {SDL_SCANCODE_L, 0x4C},
    {SDL_SCANCODE_M, 0x4D}, {SDL_SCANCODE_N, 0x4E}, {SDL_SCANCODE_O, 0x4F},
    {SDL_SCANCODE_P, 0x50}, {SDL_SCANCODE_Q, 0x51}, {SDL_SCANCODE_R, 0x52},
    {SDL_SCANCODE_S, 0x53}, {SDL_SCANCODE_T, 0x54}, {SDL_SCANCODE_U, 0x55},
    {SDL_SCANCODE_V, 0x56}, {SDL_SCANCODE_W, 0x57}, {SDL_SCANCODE_X, 0x58},
    {SDL_SCANCODE_Y, 0x59}, {SDL_SCANCODE_Z, 0x5A},

    {SDL_SCANCODE_1, 0x31}, {SDL_SCANCODE_2, 0x32}, {SDL_SCANCODE_3, 0x33},
    {SDL_SCANCODE_4, 0x34}, {SDL_SCANCODE_5, 0x35}, {SDL_SCANCODE_6, 0x36},
    {SDL_SCANCODE_7, 0x37}, {SDL_SCANCODE_8, 0x38}, {SDL_SCANCODE_9, 0x39},
    {SDL_SCANCODE_0, 0x30},

    {SDL_SCANCODE_RETURN, 0x0D}, {SDL_SCANCODE_ESCAPE, 0x1B}, {SDL_SCANCODE_BACKSPACE, 0x08},
    {SDL_SCANCODE_TAB, 0x09}, {SDL_SCANCODE_SPACE, 0x20}, {SDL_SCANCODE_CAPSLOCK, 0x14},

    {SDL_SCANCODE_MINUS, 0xBD}, {SDL_SCANCODE_EQUALS, 0xBB}, {SDL_SCANCODE_LEFTBRACKET, 0xDB},
    {SDL_SCANCODE_RIGHTBRACKET, 0xDD}, {SDL_SCANCODE_BACKSLASH, 0xDC},
    {SDL_SCANCODE_NONUSHASH, 0xDC}, {SDL_SCANCODE_SEMICOLON, 0xBA},
    {SDL_SCANCODE_APOSTROPHE, 0xDE}, {SDL_SCANCODE_GRAVE, 0xC0}, {SDL_SCANCODE_COMMA, 0xBC},
    {SDL_SCANCODE_PERIOD, 0xBE}, {SDL_SCANCODE_SLASH, 0xBF},
    {SDL_SCANCODE_NONUSBACKSLASH, 0xE2},

    {SDL_SCANCODE_F1, 0x70}, {SDL_SCANCODE_F2, 0x71}, {SDL_SCANCODE_F3, 0x72},
    {SDL_SCANCODE_F4, 0x73}, {SDL_SCANCODE_F5, 0x74}, {SDL_SCANCODE_F6, 0x75},
    {SDL_SCANCODE_F7, 0x76}, {SDL_SCANCODE_F8, 0x77}, {SDL_SCANCODE_F9, 0x78},
    {SDL_SCANCODE_F10, 0x79}, {SDL_SCANCODE_F11, 0x7A}, {SDL_SCANCODE_F12, 0x7B},
    {SDL_SCANCODE_F13, 0x7C}, {SDL_SCANCODE_F14, 0x7D}, {SDL_SCANCODE_F15, 0x7E},
    {SDL_SCANCODE_F16, 0x7F}, {SDL_SCANCODE_F17, 0x80}, {SDL_SCANCODE_F18, 0x81},
    {SDL_SCANCODE_F19, 0x82}, {SDL_SCANCODE_F20, 0x83}, {SDL_SCANCODE_F21, 0x84},
    {SDL_SCANCODE_F22, 0x85}, {SDL_SCANCODE_F23, 0x86}, {SDL_SCANCODE_F24, 0x87},

    {SDL_SCANCODE_PRINTSCREEN, 0x2C}, {SDL_SCANCODE_SCROLLLOCK, 0x91},
    {SDL_SCANCODE_PAUSE, 0x13}, {SDL_SCANCODE_INSERT, 0x2D}, {SDL_SCANCODE_HOME, 0x24},
    {SDL_SCANCODE_PAGEUP, 0x21}, {SDL_SCANCODE_DELETE, 0x2E}, {SDL_SCANCODE_END, 0x23},
    {SDL_SCANCODE_PAGEDOWN, 0x22},

    {SDL_SCANCODE_LEFT, 0x25}, {SDL_SCANCODE_UP, 0x26}, {SDL_SCANCODE_RIGHT, 0x27},
    {SDL_SCANCODE_DOWN, 0x28},

    {SDL_SCANCODE_NUMLOCKCLEAR, 0x90}, {SDL_SCANCODE_KP_DIVIDE, 0x6F},
    {SDL_SCANCODE_KP_MULTIPLY, 0x6A}, {SDL_SCANCODE_KP_MINUS, 0x6D},
    {SDL_SCANCODE_KP_PLUS, 0x6B}, {SDL_SCANCODE_KP_ENTER, 0x0D},
    {SDL_SCANCODE_KP_PERIOD, 0x6E}, {SDL_SCANCODE_KP_0, 0x60}, {SDL_SCANCODE_KP_1, 0x61},
    {SDL_SCANCODE_KP_2, 0x62}, {SDL_SCANCODE_KP_3, 0x63}, {SDL_SCANCODE_KP_4, 0x64},
    {SDL_SCANCODE_KP_5, 0x65}, {SDL_SCANCODE_KP_6, 0x66}, {SDL_SCANCODE_KP_7, 0x67},
    {SDL_SCANCODE_KP_8, 0x68}, {SDL_SCANCODE_KP_9, 0x69},

    {SDL_SCANCODE_APPLICATION, 0x5D},
    {SDL_SCANCODE_LCTRL, 0xA2}, {SDL_SCANCODE_LSHIFT, 0xA0}, {SDL_SCANCODE_LALT, 0xA4},
    {SDL_SCANCODE_LGUI, 0x5B}, {SDL_SCANCODE_RCTRL, 0xA3}, {SDL_SCANCODE_RSHIFT, 0xA1},
    {SDL_SCANCODE_RALT, 0xA5}, {SDL_SCANCODE_RGUI, 0x5C},
};

constexpr auto VirtualKeys = [] {
    std::array<std::uint8_t, SDL_NUM_SCANCODES> table{};
    for (const auto& [scancode, vk] : KeyPairs)
        table[scancode] = vk;
    return table;
}();

constexpr int vkShift = 0x10, vkControl = 0x11, vkMenu = 0x12;
constexpr int vkLShift = 0xA0, vkRShift = 0xA1, vkLControl = 0xA2, vkRControl = 0xA3,
              vkLMenu = 0xA4, vkRMenu = 0xA5;

} // namespace

int VirtualKeyOfScancode(int scancode)
{
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES)
        return 0;
    return VirtualKeys[static_cast<std::size_t>(scancode)];
}

void MapKeyState(const std::uint8_t* state, int count, KeyArray& keys)
{
    keys.fill(false);
    for (const auto& [scancode, vk] : KeyPairs)
        if (scancode < count && state[scancode])
            keys[vk] = true;
    keys[vkShift] = keys[vkLShift] || keys[vkRShift];
    keys[vkControl] = keys[vkLControl] || keys[vkRControl];
    keys[vkMenu] = keys[vkLMenu] || keys[vkRMenu];
}

bool SdlKeyboard::Read(KeyArray& keys)
{
    int count = 0;
    const std::uint8_t* state = SDL_GetKeyboardState(&count);
    if (!state || count <= 0) {
        keys.fill(false);
        return false;
    }
    MapKeyState(state, count, keys);
    return true;
}

// ---- joystick ------------------------------------------------------------------

SdlJoystick::~SdlJoystick()
{
    Close();
    if (hapticStarted_)
        SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

void SdlJoystick::Update()
{
    // Also finds sticks plugged in or pulled out since the last call.
    if (SDL_WasInit(SDL_INIT_JOYSTICK))
        SDL_JoystickUpdate();
}

int SdlJoystick::Count()
{
    if (!SDL_WasInit(SDL_INIT_JOYSTICK))
        return 0;
    return std::max(SDL_NumJoysticks(), 0);
}

bool SdlJoystick::Open(int id, AutoCentre centre)
{
    Close();
    if (id < 0 || id >= Count())
        return false;
    joystick_ = SDL_JoystickOpen(id);
    if (!joystick_)
        return false;
    axes_ = std::max(SDL_JoystickNumAxes(joystick_), 0);
    buttons_ = std::clamp(SDL_JoystickNumButtons(joystick_), 0, 32);
    if (centre == AutoCentre::On)
        StartAutoCentre();
    return true;
}

void SdlJoystick::StartAutoCentre()
{
    // Only sticks with a force of their own have anything to switch on.
    if (!hapticStarted_)
        hapticStarted_ = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
    if (!hapticStarted_ || SDL_JoystickIsHaptic(joystick_) != SDL_TRUE)
        return;
    haptic_ = SDL_HapticOpenFromJoystick(joystick_);
    if (!haptic_)
        return;
    if (SDL_HapticQuery(haptic_) & SDL_HAPTIC_AUTOCENTER)
        SDL_HapticSetAutocenter(haptic_, 100);
}

void SdlJoystick::Close()
{
    // A subsystem that has been shut down has already let its devices go.
    if (haptic_ && SDL_WasInit(SDL_INIT_HAPTIC))
        SDL_HapticClose(haptic_);
    if (joystick_ && SDL_WasInit(SDL_INIT_JOYSTICK))
        SDL_JoystickClose(joystick_);
    haptic_ = nullptr;
    joystick_ = nullptr;
    axes_ = buttons_ = 0;
}

bool SdlJoystick::IsAttached()
{
    return joystick_ && SDL_JoystickGetAttached(joystick_) == SDL_TRUE;
}

bool SdlJoystick::Read(JoystickState& state)
{
    state = JoystickState{};
    if (!IsAttached())
        return false;
    state.Min = SDL_JOYSTICK_AXIS_MIN;
    state.Max = SDL_JOYSTICK_AXIS_MAX;
    // A missing axis rests at 0, inside the dead zone.
    if (axes_ > 0)
        state.X = SDL_JoystickGetAxis(joystick_, 0);
    if (axes_ > 1)
        state.Y = SDL_JoystickGetAxis(joystick_, 1);
    if (axes_ > 2)
        state.Z = SDL_JoystickGetAxis(joystick_, 2);
    for (int i = 0; i < buttons_; ++i)
        state.Buttons[static_cast<std::size_t>(i)] = SDL_JoystickGetButton(joystick_, i) != 0;
    return true;
}

} // namespace platform::sdl
