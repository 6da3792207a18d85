/*
 * Turns the devices behind the platform seam into input-state sets, one read per poll. Each
 * joystick read refreshes the device, lets an unplugged stick go, opens one that has been plugged
 * in, and maps scaled axes and buttons to states. The keyboard matches its key table against the
 * keys held down, but only after Open has readied it. PollStates reads every device and ORs the
 * sets of those bound to input. It then changes the visible set only by the members that entered
 * or left that union since the last poll.
 */
#include "input/DXInput.h"

#include "input/AxisScaling.h"

namespace input {

// ---- joystick ------------------------------------------------------------------

void TJoystick::OpenIfAttached()
{
    // Open's result is not checked: while no stick is open, every later read calls this again.
    if (!Enabled || device_.IsOpen() || device_.Count() <= ID)
        return;
    device_.Open(ID, AutoCenter ? platform::AutoCentre::On : platform::AutoCentre::Off);
}

void TJoystick::Close()
{
    if (device_.IsOpen())
        device_.Close();
}

void TJoystick::Read(bool mayRead)
{
    // Cleared before any early return, so a read that is refused or fails leaves no states and
    // zero axes.
    States.Clear();
    X = Y = Z = 0;
    if (!Enabled || !mayRead)
        return;

    device_.Update();
    // This is only trustworthy after the Update above, which refreshes attachment.
    if (device_.IsOpen() && !device_.IsAttached()) {
        // Unplugged: this read yields nothing; a stick plugged in later is
        // opened by a later read.
        device_.Close();
        return;
    }
    OpenIfAttached();
    if (!device_.IsOpen())
        return;

    platform::JoystickState raw;
    if (!device_.Read(raw))
        return; // centred, no button down

    // Each axis is zero inside its dead zone, so the direction states below are never set there.
    X = ScaleAxis(raw.X, raw.Min, raw.Max, DeadZoneX, RangeX);
    Y = ScaleAxis(raw.Y, raw.Min, raw.Max, DeadZoneY, RangeY);
    Z = ScaleAxis(raw.Z, raw.Min, raw.Max, DeadZoneZ, RangeZ);

    // Raw button index n - 1 becomes ButtonState(n), so the first raw button maps to inButton1.
    for (int n = 1; n <= static_cast<int>(raw.Buttons.size()); ++n)
        if (raw.Buttons[n - 1])
            States.Include(ButtonState(n));
    // X grows to the right, Y toward the player: the stick pushed forward is up.
    if (X < 0)
        States.Include(inLeft);
    if (X > 0)
        States.Include(inRight);
    if (Y < 0)
        States.Include(inUp);
    if (Y > 0)
        States.Include(inDown);
}

// ---- keyboard ------------------------------------------------------------------

void TKeyboard::Read(bool mayRead)
{
    States.Clear();
    if (!ready_ || !mayRead)
        return;

    platform::KeyArray keys{};
    if (!device_.Read(keys))
        return; // every key up

    for (int member = 0; member < InputStateCount; ++member) {
        for (std::uint32_t code : Assigns[member]) {
            // Codes 0 and anything above 255 never match, and one held key is enough for a member,
            // hence the break.
            if (code >= 1 && code <= 255 && keys[code]) {
                States.Include(static_cast<TInputState>(member));
                break;
            }
        }
    }
}

platform::KeyArray TKeyboard::Claimed() const
{
    // Uses the same code bounds as Read, so it claims exactly the keys Read can match.
    platform::KeyArray keys{};
    for (const KeyAssignRow& row : Assigns)
        for (std::uint32_t code : row)
            if (code >= 1 && code <= 255)
                keys[code] = true;
    return keys;
}

// ---- the component ---------------------------------------------------------------

TDXInput::TDXInput(platform::IKeyboard& keyboard, platform::IJoystick& joystick,
                   platform::IJoystick& touchStick, platform::IWindow& window, StoredKeyAssigns keyAssigns)
    : Joystick(joystick), Keyboard(keyboard), TouchStick(touchStick), window_(window)
{
    Keyboard.Assigns = DecodeKeyAssigns(keyAssigns);
}

TDXInput::~TDXInput()
{
    Joystick.Close();
    TouchStick.Close();
}

void TDXInput::Open()
{
    for (TJoystick* stick : {&Joystick, &TouchStick}) {
        stick->device_.Update();
        stick->OpenIfAttached();
    }
    // Until Open sets this, Keyboard.Read yields nothing.
    Keyboard.ready_ = Keyboard.Enabled;
    if (Keyboard.ready_)
        Keyboard.device_.Claim(Keyboard.Claimed());
    // Sets previousUnion_ from this first read, so later polls compare against real device states.
    PollStates();
}

void TDXInput::ApplicationActivated()
{
    // Without focus the joysticks stay closed; PollStates does not read them until focus returns,
    // and then Read opens them.
    if (ActiveOnly && !window_.HasFocus())
        return; // the first read with the focus takes the joysticks up instead
    for (TJoystick* stick : {&Joystick, &TouchStick}) {
        stick->device_.Update();
        stick->OpenIfAttached();
    }
}

void TDXInput::ApplicationDeactivated()
{
    Joystick.Close();
    TouchStick.Close();
}

void TDXInput::PollStates()
{
    // When reads are not allowed, each device still clears its states, so the union empties and
    // every member leaves the visible set.
    const bool mayRead = !ActiveOnly || window_.HasFocus();
    Joystick.Read(mayRead);
    Keyboard.Read(mayRead);
    Mouse.States.Clear(); // never opened
    TouchStick.Read(mayRead);

    TInputStates all;
    if (Joystick.BindInputStates)
        all |= Joystick.States;
    if (Keyboard.BindInputStates)
        all |= Keyboard.States;
    if (Mouse.BindInputStates)
        all |= Mouse.States;
    if (TouchStick.BindInputStates)
        all |= TouchStick.States;

    // Only members that enter or leave the union change the visible set.
    States = (States | (all - previousUnion_)) - (previousUnion_ - all);
    // Saved only after the update, so the next poll compares against this one.
    previousUnion_ = all;
}

} // namespace input
