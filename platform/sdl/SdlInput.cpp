/*
 * Translates SDL's keyboard and joystick input into the seam's virtual-key array and joystick
 * state. One list of scancode-to-virtual-key pairs serves two paths: a table built at compile time
 * answers single scancodes, and a walk over SDL's whole key state array fills the key array at
 * each read. SdlJoystick keeps at most one SDL joystick open, with its axis and button counts
 * taken at Open and, when asked, a haptic device for auto-centring. Close releases both and runs
 * before each new Open and in the destructor, which also stops the haptic subsystem if this object
 * started it.
 */
#include "platform/sdl/SdlInput.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <utility>

#include "platform/VirtualKeys.h"
#include "platform/sdl/Target.h"

namespace platform::sdl {

namespace {

// Physical key -> Windows virtual-key code, for the keys of a usual keyboard.
// clang-format off
constexpr std::pair<SDL_Scancode, std::uint8_t> KeyPairs[] = {
    {SDL_SCANCODE_A, vk::A}, {SDL_SCANCODE_B, vk::B}, {SDL_SCANCODE_C, vk::C},
    {SDL_SCANCODE_D, vk::D}, {SDL_SCANCODE_E, vk::E}, {SDL_SCANCODE_F, vk::F},
    {SDL_SCANCODE_G, vk::G}, {SDL_SCANCODE_H, vk::H}, {SDL_SCANCODE_I, vk::I},
    {SDL_SCANCODE_J, vk::J}, {SDL_SCANCODE_K, vk::K}, {SDL_SCANCODE_L, vk::L},
    {SDL_SCANCODE_M, vk::M}, {SDL_SCANCODE_N, vk::N}, {SDL_SCANCODE_O, vk::O},
    {SDL_SCANCODE_P, vk::P}, {SDL_SCANCODE_Q, vk::Q}, {SDL_SCANCODE_R, vk::R},
    {SDL_SCANCODE_S, vk::S}, {SDL_SCANCODE_T, vk::T}, {SDL_SCANCODE_U, vk::U},
    {SDL_SCANCODE_V, vk::V}, {SDL_SCANCODE_W, vk::W}, {SDL_SCANCODE_X, vk::X},
    {SDL_SCANCODE_Y, vk::Y}, {SDL_SCANCODE_Z, vk::Z},

    {SDL_SCANCODE_1, vk::D1}, {SDL_SCANCODE_2, vk::D2}, {SDL_SCANCODE_3, vk::D3},
    {SDL_SCANCODE_4, vk::D4}, {SDL_SCANCODE_5, vk::D5}, {SDL_SCANCODE_6, vk::D6},
    {SDL_SCANCODE_7, vk::D7}, {SDL_SCANCODE_8, vk::D8}, {SDL_SCANCODE_9, vk::D9},
    {SDL_SCANCODE_0, vk::D0},

    {SDL_SCANCODE_RETURN, vk::Return}, {SDL_SCANCODE_ESCAPE, vk::Escape}, {SDL_SCANCODE_BACKSPACE, vk::Back},
    {SDL_SCANCODE_TAB, vk::Tab}, {SDL_SCANCODE_SPACE, vk::Space}, {SDL_SCANCODE_CAPSLOCK, vk::Capital},

    {SDL_SCANCODE_MINUS, vk::OemMinus}, {SDL_SCANCODE_EQUALS, vk::OemPlus}, {SDL_SCANCODE_LEFTBRACKET, vk::Oem4},
    {SDL_SCANCODE_RIGHTBRACKET, vk::Oem6}, {SDL_SCANCODE_BACKSLASH, vk::Oem5},
    {SDL_SCANCODE_NONUSHASH, vk::Oem5}, {SDL_SCANCODE_SEMICOLON, vk::Oem1},
    {SDL_SCANCODE_APOSTROPHE, vk::Oem7}, {SDL_SCANCODE_GRAVE, vk::Oem3}, {SDL_SCANCODE_COMMA, vk::OemComma},
    {SDL_SCANCODE_PERIOD, vk::OemPeriod}, {SDL_SCANCODE_SLASH, vk::Oem2},
    {SDL_SCANCODE_NONUSBACKSLASH, vk::Oem102},

    {SDL_SCANCODE_F1, vk::F1}, {SDL_SCANCODE_F2, vk::F2}, {SDL_SCANCODE_F3, vk::F3},
    {SDL_SCANCODE_F4, vk::F4}, {SDL_SCANCODE_F5, vk::F5}, {SDL_SCANCODE_F6, vk::F6},
    {SDL_SCANCODE_F7, vk::F7}, {SDL_SCANCODE_F8, vk::F8}, {SDL_SCANCODE_F9, vk::F9},
    {SDL_SCANCODE_F10, vk::F10}, {SDL_SCANCODE_F11, vk::F11}, {SDL_SCANCODE_F12, vk::F12},
    {SDL_SCANCODE_F13, vk::F13}, {SDL_SCANCODE_F14, vk::F14}, {SDL_SCANCODE_F15, vk::F15},
    {SDL_SCANCODE_F16, vk::F16}, {SDL_SCANCODE_F17, vk::F17}, {SDL_SCANCODE_F18, vk::F18},
    {SDL_SCANCODE_F19, vk::F19}, {SDL_SCANCODE_F20, vk::F20}, {SDL_SCANCODE_F21, vk::F21},
    {SDL_SCANCODE_F22, vk::F22}, {SDL_SCANCODE_F23, vk::F23}, {SDL_SCANCODE_F24, vk::F24},

    {SDL_SCANCODE_PRINTSCREEN, vk::Snapshot}, {SDL_SCANCODE_SCROLLLOCK, vk::Scroll},
    {SDL_SCANCODE_PAUSE, vk::Pause}, {SDL_SCANCODE_INSERT, vk::Insert}, {SDL_SCANCODE_HOME, vk::Home},
    {SDL_SCANCODE_PAGEUP, vk::Prior}, {SDL_SCANCODE_DELETE, vk::Delete}, {SDL_SCANCODE_END, vk::End},
    {SDL_SCANCODE_PAGEDOWN, vk::Next},

    {SDL_SCANCODE_LEFT, vk::Left}, {SDL_SCANCODE_UP, vk::Up}, {SDL_SCANCODE_RIGHT, vk::Right},
    {SDL_SCANCODE_DOWN, vk::Down},

    {SDL_SCANCODE_NUMLOCKCLEAR, vk::NumLock}, {SDL_SCANCODE_KP_DIVIDE, vk::Divide},
    {SDL_SCANCODE_KP_MULTIPLY, vk::Multiply}, {SDL_SCANCODE_KP_MINUS, vk::Subtract},
    {SDL_SCANCODE_KP_PLUS, vk::Add}, {SDL_SCANCODE_KP_ENTER, vk::Return},
    {SDL_SCANCODE_KP_PERIOD, vk::Decimal}, {SDL_SCANCODE_KP_0, vk::Numpad0}, {SDL_SCANCODE_KP_1, vk::Numpad1},
    {SDL_SCANCODE_KP_2, vk::Numpad2}, {SDL_SCANCODE_KP_3, vk::Numpad3}, {SDL_SCANCODE_KP_4, vk::Numpad4},
    {SDL_SCANCODE_KP_5, vk::Numpad5}, {SDL_SCANCODE_KP_6, vk::Numpad6}, {SDL_SCANCODE_KP_7, vk::Numpad7},
    {SDL_SCANCODE_KP_8, vk::Numpad8}, {SDL_SCANCODE_KP_9, vk::Numpad9},

    {SDL_SCANCODE_APPLICATION, vk::Apps},
    {SDL_SCANCODE_LCTRL, vk::LControl}, {SDL_SCANCODE_LSHIFT, vk::LShift}, {SDL_SCANCODE_LALT, vk::LMenu},
    {SDL_SCANCODE_LGUI, vk::LWin}, {SDL_SCANCODE_RCTRL, vk::RControl}, {SDL_SCANCODE_RSHIFT, vk::RShift},
    {SDL_SCANCODE_RALT, vk::RMenu}, {SDL_SCANCODE_RGUI, vk::RWin},
};
// clang-format on

constexpr auto VirtualKeys = [] {
    // Value-initialised to zero, so every scancode missing from KeyPairs reads as 0, meaning no
    // virtual key.
    std::array<std::uint8_t, SDL_NUM_SCANCODES> table{};
    for (const auto& [scancode, vk] : KeyPairs)
        table[scancode] = vk;
    return table;
}();

} // namespace

int VirtualKeyOfScancode(int scancode)
{
    // Out-of-range input, such as -1 or SDL_NUM_SCANCODES itself, gives 0 instead of reading
    // outside the table.
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES)
        return 0;
    return VirtualKeys[static_cast<std::size_t>(scancode)];
}

void MapKeyState(const std::uint8_t* state, int count, KeyArray& keys)
{
    // Cleared first so released keys and keys with no pair stay false; the loop below only ever
    // sets entries to true.
    keys.fill(false);
    // The scancode < count guard keeps reads inside a state array shorter than the highest
    // scancode. When two scancodes share a code, either one being down marks it: keypad Enter
    // alone sets Return.
    for (const auto& [scancode, vk] : KeyPairs)
        if (scancode < count && state[scancode])
            keys[vk] = true;
    // The common codes are set only after the loop has settled both sides. With only Right Shift
    // down, RShift is true, so Shift is true.
    keys[vk::Shift] = keys[vk::LShift] || keys[vk::RShift];
    keys[vk::Control] = keys[vk::LControl] || keys[vk::RControl];
    keys[vk::Menu] = keys[vk::LMenu] || keys[vk::RMenu];
}

bool SdlKeyboard::Read(KeyArray& keys)
{
    int count = 0;
    const std::uint8_t* state = SDL_GetKeyboardState(&count);
    // A null or empty state array from SDL reads as no key down and reports failure.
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
    // Closes first, so the haptic device is released while its subsystem is still running.
    Close();
    // hapticStarted_ is true only after this object's own SDL_InitSubSystem succeeded, so this
    // quit balances exactly that start.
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
    // A negative result, which SDL gives on error, counts as no sticks.
    return std::max(SDL_NumJoysticks(), 0);
}

bool SdlJoystick::Open(int id, AutoCentre centre)
{
    // Runs even when the new id is bad, so a failed Open leaves nothing open and nothing leaks
    // from an earlier one.
    Close();
    if (id < 0 || id >= Count())
        return false;
    joystick_ = SDL_JoystickOpen(id);
    if (!joystick_)
        return false;
    axes_ = std::max(SDL_JoystickNumAxes(joystick_), 0);
    // Caps the button loop in Read at 32, whatever count the device reports; a negative count
    // becomes 0.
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
    // A failed start leaves hapticStarted_ false, so the next Open tries again; a stick without
    // haptics just skips auto-centring.
    if (!hapticStarted_ || SDL_JoystickIsHaptic(joystick_) != SDL_TRUE)
        return;
    haptic_ = SDL_HapticOpenFromJoystick(joystick_);
    if (!haptic_)
        return;
    // Switched on only when the device reports auto-centre support, at 100, the top of SDL's 0 to
    // 100 range.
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
    // Cleared even when the subsystem was already down, so IsOpen is false afterwards in every
    // case.
    haptic_ = nullptr;
    joystick_ = nullptr;
    axes_ = buttons_ = 0;
}

// False both when nothing is open and when the open stick has been pulled out.
bool SdlJoystick::IsAttached() { return joystick_ && SDL_JoystickGetAttached(joystick_) == SDL_TRUE; }

bool SdlJoystick::Read(JoystickState& state)
{
    // Reset first, so a failed read hands back a zeroed state.
    state = JoystickState{};
    if (!IsAttached())
        return false;
    // SDL's full axis range, -32768 to 32767, lets the caller scale axis values.
    state.Min = SDL_JOYSTICK_AXIS_MIN;
    state.Max = SDL_JOYSTICK_AXIS_MAX;
    // A missing axis rests at 0, inside the dead zone.
    if (axes_ > 0)
        state.X = SDL_JoystickGetAxis(joystick_, 0);
    if (axes_ > 1)
        state.Y = SDL_JoystickGetAxis(joystick_, 1);
    if (axes_ > 2)
        state.Z = SDL_JoystickGetAxis(joystick_, 2);
    // Only buttons 0 to buttons_-1 are read; any nonzero SDL value counts as pressed.
    for (int i = 0; i < buttons_; ++i)
        state.Buttons[static_cast<std::size_t>(i)] = SDL_JoystickGetButton(joystick_, i) != 0;
    return true;
}

} // namespace platform::sdl
