/*
 * Drives TDXInput through a fake keyboard, joystick, touch stick, window and clock, and checks the
 * input set it shows after each poll. Rig wires one TDXInput to the fakes with Form1KeyAssigns and
 * opens it. A test then sets keys, stick positions and focus on the fakes, calls PollStates and
 * reads States. The tests expect States to be the union of what the keyboard, the joystick and the
 * touch stick report, and to stay empty while the window lacks focus. Further tests cover axis
 * scaling, buttons, binding, hot plugging, closing on deactivation and on release, and the keys
 * claimed at Open.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Unit1Stored.h"
#include "input/DXInput.h"
#include "platform/VirtualKeys.h"
#include "platform/fake/FakePlatform.h"

namespace {

using namespace input;
using platform::fake::FakeClock;
using platform::fake::FakeJoystick;
using platform::fake::FakeKeyboard;
using platform::fake::FakeWindow;

namespace vk = platform::vk;

// Raw stick positions on SDL's travel, whose centre is -1.
constexpr int Centre = -1;
// A stick pushed forward reads the most negative Y, which the cases expect as inUp; pulled back,
// it reads the most positive Y, seen as inDown.
constexpr int FullForward = -32768;
constexpr int FullBack = 32767;
// The touch stick's travel, as the page gives it: the stick's radius.
constexpr int Radius = 32767;

// Owns one opened input component on fresh fakes. Members are initialised in declaration order, so
// every fake exists before Input, which is handed all of them.
struct Rig {
    FakeClock Clock;
    FakeWindow Window{Clock};
    FakeKeyboard Keyboard;
    FakeJoystick Joystick;
    FakeJoystick TouchStick;
    TDXInput Input{Keyboard, Joystick, TouchStick, Window, Form1KeyAssigns()};

    explicit Rig(int sticks = 1, int touchSticks = 1)
    {
        // Every joystick axis starts at SDL's centre, so the stick alone sets nothing until a test
        // moves it.
        Joystick.Sticks = sticks;
        Joystick.State.X = Joystick.State.Y = Joystick.State.Z = Centre;
        TouchStick.Sticks = touchSticks;
        // The touch stick's travel runs from -Radius to Radius, so its centre is 0; the cases
        // below expect nothing within half the radius.
        TouchStick.State.Min = -Radius;
        TouchStick.State.Max = Radius;
        // Open runs after the fakes are set, because it opens the sticks and claims keys according
        // to their state.
        Input.Open();
    }
    // The finger's way from where it went down, in shares of the radius.
    void Touch(double x, double y)
    {
        // The cast truncates toward zero: 0.5 gives 16383, and -0.45 gives -14745.
        TouchStick.State.X = static_cast<int>(x * Radius);
        TouchStick.State.Y = static_cast<int>(y * Radius);
    }
    void Hold(std::initializer_list<int> keys)
    {
        // Replaces the whole held set, so keys from an earlier Hold are let go.
        Keyboard.Keys = {};
        for (int k : keys)
            Keyboard.Keys[k] = true;
    }
    TInputStates Poll()
    {
        // Returns a copy, so later polls do not change a set a test already holds.
        Input.PollStates();
        return Input.States;
    }
};

// What is held at one poll, and what that poll must show.
struct Step {
    std::vector<int> Keys;
    int StickX = Centre;
    int StickY = Centre;
    bool Focused = true;
    // Compared whole with the poll's result, so an extra member or a missing one fails the step.
    TInputStates Expected;
};

struct PollCase {
    const char* Name;
    std::vector<Step> Steps;
};

// Each case runs on a fresh Rig. Some cases expect opposite directions together, because keys and
// stick are joined without cancelling each other.
const PollCase PollCases[] = {
    {"nothing held", {{{}, Centre, Centre, true, {}}}},
    {"Up and K, released one by one",
     {{{vk::Up, vk::K}, Centre, Centre, true, {inUp}},
      {{vk::K}, Centre, Centre, true, {inUp}},
      {{}, Centre, Centre, true, {}}}},
    {"Left and Right together", {{{vk::Left, vk::Right}, Centre, Centre, true, {inLeft, inRight}}}},
    {"Up with the stick pulled back", {{{vk::Up}, Centre, FullBack, true, {inUp, inDown}}}},
    {"H J K L",
     {{{vk::K}, Centre, Centre, true, {inUp}},
      {{vk::J}, Centre, Centre, true, {inDown}},
      {{vk::H}, Centre, Centre, true, {inLeft}},
      {{vk::L}, Centre, Centre, true, {inRight}}}},
    {"arrows",
     {{{vk::Down}, Centre, Centre, true, {inDown}},
      {{vk::Right, vk::Up}, Centre, Centre, true, {inUp, inRight}}}},
    {"keypad 8 2 4 6",
     {{{vk::Numpad8}, Centre, Centre, true, {inUp}},
      {{vk::Numpad2}, Centre, Centre, true, {inDown}},
      {{vk::Numpad4}, Centre, Centre, true, {inLeft}},
      {{vk::Numpad6}, Centre, Centre, true, {inRight}}}},
    {"buttons by key",
     {{{vk::Return}, Centre, Centre, true, {inButton2}}, // Enter and keypad Enter alike
      {{vk::X}, Centre, Centre, true, {inButton2}},
      {{vk::Z}, Centre, Centre, true, {inButton1}},
      {{vk::Space}, Centre, Centre, true, {inButton1}},
      {{vk::F2}, Centre, Centre, true, {inButton9}}}},
    {"unbound keys", {{{vk::A, vk::F1, vk::Numpad5, 0}, Centre, Centre, true, {}}}},
    {"stick forward and left", {{{}, -32768, FullForward, true, {inUp, inLeft}}}},
    {"another window in front, then focus back",
     {{{vk::Up}, Centre, FullBack, true, {inUp, inDown}},
      {{vk::Up}, Centre, FullBack, false, {}},
      {{vk::Up}, Centre, FullBack, false, {}},
      {{vk::Up}, Centre, FullBack, true, {inUp, inDown}}}},
};

TEST(PollStates, FoldsKeysAndStickIntoTheVisibleSet)
{
    for (const PollCase& c : PollCases) {
        Rig rig;
        int n = 0;
        // Each step sets keys, stick and focus from scratch, so only the component's own state
        // carries over between polls.
        for (const Step& step : c.Steps) {
            rig.Keyboard.Keys = {};
            for (int k : step.Keys)
                rig.Keyboard.Keys[k] = true;
            rig.Joystick.State.X = step.StickX;
            rig.Joystick.State.Y = step.StickY;
            rig.Window.Focused = step.Focused;
            EXPECT_EQ(rig.Poll(), step.Expected) << c.Name << ", poll " << n;
            ++n;
        }
    }
}

TEST(PollStates, APressBetweenTwoPollsIsNeverSeen)
{
    Rig rig;
    EXPECT_TRUE(rig.Poll().Empty());
    rig.Hold({vk::Up});
    // Up is pressed and let go before any poll; the keyboard is read only at PollStates, so this
    // press leaves no trace.
    rig.Hold({});
    EXPECT_TRUE(rig.Poll().Empty());
}

TEST(PollStates, ChangesOnlyMembersThatEnterOrLeaveTheUnion)
{
    Rig rig;
    rig.Hold({vk::Up});
    rig.Poll();
    // Written from outside: untouched until the member itself comes or goes.
    rig.Input.States.Include(inButton20);
    rig.Input.States.Exclude(inUp);
    EXPECT_EQ(rig.Poll(), (TInputStates{inButton20}));
    rig.Hold({});
    EXPECT_EQ(rig.Poll(), (TInputStates{inButton20}));
    rig.Hold({vk::Up});
    EXPECT_EQ(rig.Poll(), (TInputStates{inUp, inButton20}));
}

TEST(PollStates, FirstPollAtOpenIsEmptyWithoutFocus)
{
    FakeClock clock;
    FakeWindow window{clock};
    window.Focused = false;
    FakeKeyboard keyboard;
    // Up is down at Open, yet the keyboard must not be read while the window lacks focus.
    keyboard.Keys[vk::Up] = true;
    FakeJoystick joystick;
    joystick.Sticks = 1;
    FakeJoystick touchStick;
    TDXInput input{keyboard, joystick, touchStick, window, Form1KeyAssigns()};
    input.Open();
    EXPECT_TRUE(input.States.Empty());
    EXPECT_EQ(keyboard.Reads, 0); // not read without the focus
    EXPECT_TRUE(joystick.Opened);
    EXPECT_EQ(joystick.Centre, platform::AutoCentre::On);
    window.Focused = true;
    input.PollStates();
    EXPECT_EQ(input.States, (TInputStates{inUp}));
}

TEST(PollStates, KeyboardUsesItsAssigns)
{
    Rig rig;
    // Only A may set inButton3: code 0 is held below yet gives nothing, and 0x141 lies outside the
    // 256 codes of the keyboard table.
    rig.Input.Keyboard.Assigns[inButton3] = {0, 0x141, vk::A}; // 0x141 is no key
    rig.Keyboard.Keys[0] = true;
    rig.Keyboard.Keys[0x41] = false;
    EXPECT_TRUE(rig.Poll().Empty());
    rig.Hold({vk::A});
    EXPECT_EQ(rig.Poll(), (TInputStates{inButton3}));
}

TEST(PollStates, FailedKeyboardReadGivesAllUp)
{
    Rig rig;
    rig.Hold({vk::Up});
    // The failed keyboard read counts as no key down, while the joystick is still read and gives
    // inRight.
    rig.Keyboard.Fail = true;
    rig.Joystick.State.X = 32767;
    EXPECT_EQ(rig.Poll(), (TInputStates{inRight}));
}

TEST(Joystick, AxesScaleWithTheirDeadZone)
{
    Rig rig;
    struct {
        const char* Name;
        int Raw;
        int X;
        TInputStates Expected;
    } cases[] = {
        {"centre", Centre, 0, {}},
        {"40 % right", Centre + 13107, 0, {}},
        {"60 % right", Centre + 19660, 200, {inRight}},
        {"fully right", 32767, 1000, {inRight}},
        {"fully left", -32768, -1000, {inLeft}},
    };
    for (const auto& c : cases) {
        rig.Joystick.State.X = c.Raw;
        EXPECT_EQ(rig.Poll(), c.Expected) << c.Name;
        // Input.Joystick.X holds the scaled axis on -1000 ... 1000. At 60 %, 19660 lies 3277 past
        // the dead zone's edge of 16383, which scales to 200 and sets inRight; at 40 % the stick
        // is inside the dead zone and reads 0.
        EXPECT_EQ(rig.Input.Joystick.X, c.X) << c.Name;
    }
}

TEST(Joystick, ButtonsAndZ)
{
    Rig rig;
    rig.Joystick.State.Buttons[0] = true;
    rig.Joystick.State.Buttons[8] = true;
    // Button index i sets inButton(i + 1), so indexes 0, 8 and 31 give buttons 1, 9 and 32.
    rig.Joystick.State.Buttons[31] = true;
    rig.Joystick.State.Z = 32767; // Z sets nothing
    EXPECT_EQ(rig.Poll(), (TInputStates{inButton1, inButton9, inButton32}));
    // Z is still scaled like X and Y, so the full position reads 1000.
    EXPECT_EQ(rig.Input.Joystick.Z, 1000);

    rig.Joystick.FailRead = true; // centred, no button down
    EXPECT_TRUE(rig.Poll().Empty());
    // After the failed read Z reads 0, not its last value.
    EXPECT_EQ(rig.Input.Joystick.Z, 0);
}

TEST(Joystick, IgnoredWhenNotBound)
{
    Rig rig;
    // When unbound, the joystick still fills its own States, but they stay out of the visible set.
    rig.Input.Joystick.BindInputStates = false;
    rig.Joystick.State.Y = FullForward;
    rig.Hold({vk::Left});
    EXPECT_EQ(rig.Poll(), (TInputStates{inLeft}));
    EXPECT_EQ(rig.Input.Joystick.States, (TInputStates{inUp}));
}

TEST(Joystick, HotPlug)
{
    // Rig(0) has no stick plugged in, so Open leaves the joystick closed.
    Rig rig(0);
    rig.Joystick.State.X = 32767;
    EXPECT_FALSE(rig.Joystick.Opened);
    EXPECT_TRUE(rig.Poll().Empty());

    rig.Joystick.Sticks = 1; // plugged in while running
    // Each poll looks for a stick, so one plugged in after Open is opened by the next poll and
    // read at once.
    EXPECT_EQ(rig.Poll(), (TInputStates{inRight}));
    EXPECT_TRUE(rig.Joystick.Opened);
    const int opens = rig.Joystick.Opens;
    rig.Poll();
    EXPECT_EQ(rig.Joystick.Opens, opens); // stays open, not opened again

    rig.Joystick.Sticks = 0; // unplugged
    rig.Hold({vk::Up});
    EXPECT_EQ(rig.Poll(), (TInputStates{inUp}));
    // Once unplugged, the stick is closed at the next poll, and the keyboard still counts.
    EXPECT_FALSE(rig.Joystick.Opened);
    EXPECT_EQ(rig.Poll(), (TInputStates{inUp}));

    rig.Joystick.Sticks = 1; // and back
    EXPECT_EQ(rig.Poll(), (TInputStates{inUp, inRight}));
}

TEST(Joystick, ClosedWhileInactiveAndOpenedOnActivation)
{
    Rig rig;
    ASSERT_TRUE(rig.Joystick.Opened);
    rig.Joystick.State.Y = FullForward;
    EXPECT_EQ(rig.Poll(), (TInputStates{inUp}));

    rig.Window.Focused = false;
    rig.Input.ApplicationDeactivated();
    EXPECT_FALSE(rig.Joystick.Opened);
    // No tick runs while inactive: the visible set keeps the last poll.
    EXPECT_EQ(rig.Input.States, (TInputStates{inUp}));

    rig.Input.ApplicationActivated(); // not yet in front: stays closed
    EXPECT_FALSE(rig.Joystick.Opened);
    rig.Window.Focused = true;
    // Activation reopens the stick only once the window is in front; the next poll then reads the
    // stick, which was held forward all along.
    rig.Input.ApplicationActivated();
    EXPECT_TRUE(rig.Joystick.Opened);
    EXPECT_EQ(rig.Poll(), (TInputStates{inUp}));
}

TEST(Joystick, ReleasedWithTheComponent)
{
    FakeClock clock;
    FakeWindow window{clock};
    FakeKeyboard keyboard;
    FakeJoystick joystick;
    joystick.Sticks = 1;
    FakeJoystick touchStick;
    touchStick.Sticks = 1;
    {
        // The component lives in its own scope: leaving the scope must close both sticks it
        // opened.
        TDXInput input{keyboard, joystick, touchStick, window, Form1KeyAssigns()};
        input.Open();
        EXPECT_TRUE(joystick.Opened);
        EXPECT_TRUE(touchStick.Opened);
    }
    EXPECT_FALSE(joystick.Opened);
    EXPECT_FALSE(touchStick.Opened);
}

// ---- the touch stick: one more joystick, through the same rules ----

TEST(TouchStick, SetsDirectionsPastHalfItsRadius)
{
    Rig rig;
    struct {
        const char* Name;
        double X, Y; // in shares of the radius; Y grows downward
        TInputStates Expected;
    } cases[] = {
        {"no finger (centred)", 0, 0, {}},
        {"up, inside the dead zone", 0, -0.45, {}},
        {"up, just past half", 0, -0.52, {inUp}},
        {"up, all the way", 0, -1, {inUp}},
        {"down", 0, 0.8, {inDown}},
        {"left", -0.8, 0, {inLeft}},
        {"right", 0.8, 0.3, {inRight}},
        {"up and right", 0.7, -0.7, {inUp, inRight}},
        {"right, inside the dead zone", 0.5, 0, {}},
    };
    // With the travel -32767 ... 32767, the dead zone's edge is 16383. So -0.45 gives -14745,
    // inside; -0.52 gives -17038, past it; 0.5 gives 16383, exactly on the edge, which still reads
    // nothing.
    for (const auto& c : cases) {
        rig.Touch(c.X, c.Y);
        EXPECT_EQ(rig.Poll(), c.Expected) << c.Name;
    }
    rig.Touch(0, -1);
    rig.Poll();
    // Fully up is the travel's far end, so Y scales to -1000.
    EXPECT_EQ(rig.Input.TouchStick.Y, -1000);
    EXPECT_EQ(rig.Input.TouchStick.X, 0);
}

TEST(TouchStick, JoinsKeysAndJoystickInTheVisibleSet)
{
    Rig rig;
    rig.Hold({vk::Up});
    rig.Joystick.State.X = FullBack; // right
    rig.Touch(0, 1);
    // The key's Up, the joystick's right and the touch's Down all appear together, and Up and Down
    // are kept side by side.
    EXPECT_EQ(rig.Poll(), (TInputStates{inUp, inDown, inRight}));
    rig.Hold({});
    rig.Joystick.State.X = Centre;
    EXPECT_EQ(rig.Poll(), (TInputStates{inDown}));
    rig.Touch(0, 0); // lifted
    EXPECT_TRUE(rig.Poll().Empty());

    // As with the joystick, unbinding keeps the touch stick's own States filled but out of the
    // visible set.
    rig.Input.TouchStick.BindInputStates = false;
    rig.Touch(0, -1);
    EXPECT_TRUE(rig.Poll().Empty());
    EXPECT_EQ(rig.Input.TouchStick.States, (TInputStates{inUp}));
}

TEST(TouchStick, ReadOnlyAtThePollAndOnlyInFront)
{
    Rig rig;
    // Down and lifted again between two polls: never seen.
    rig.Touch(0, -1);
    rig.Touch(0, 0);
    EXPECT_TRUE(rig.Poll().Empty());

    rig.Touch(-1, 0);
    rig.Window.Focused = false;
    // Without focus, the touch stick held left is not read.
    EXPECT_TRUE(rig.Poll().Empty());
    rig.Input.ApplicationDeactivated();
    EXPECT_FALSE(rig.TouchStick.Opened);
    rig.Window.Focused = true;
    rig.Input.ApplicationActivated();
    EXPECT_TRUE(rig.TouchStick.Opened);
    // Back in front, the finger still held left is read at the next poll.
    EXPECT_EQ(rig.Poll(), (TInputStates{inLeft}));
}

TEST(TouchStick, NoneWhereNothingCanBeTouched)
{
    // Rig(1, 0) has no touch stick, so it is never opened and a touch sets nothing.
    Rig rig(1, 0);
    rig.Touch(0, -1);
    EXPECT_FALSE(rig.TouchStick.Opened);
    EXPECT_TRUE(rig.Poll().Empty());
}

// ---- the keys the keyboard claims ----

TEST(Keyboard, ClaimsTheKeysOfItsTableWhenOpened)
{
    Rig rig;
    // Open claims keys exactly once.
    ASSERT_EQ(rig.Keyboard.Claims, 1);
    std::vector<int> claimed;
    // Codes are gathered in ascending order, so the table below must list its keys by ascending
    // code for the two vectors to compare equal.
    for (int code = 0; code < 256; ++code)
        if (rig.Keyboard.Claimed[code])
            claimed.push_back(code);
    const std::vector<int> table = {vk::Return,  vk::Space,   vk::Left,    vk::Up,      vk::Right, vk::Down,
                                    vk::H,       vk::J,       vk::K,       vk::L,       vk::X,     vk::Z,
                                    vk::Numpad2, vk::Numpad4, vk::Numpad6, vk::Numpad8, vk::F2};
    EXPECT_EQ(claimed, table);

    FakeClock clock;
    FakeWindow window{clock};
    FakeKeyboard keyboard;
    FakeJoystick joystick, touchStick;
    TDXInput input{keyboard, joystick, touchStick, window, Form1KeyAssigns()};
    input.Keyboard.Enabled = false;
    input.Open();
    EXPECT_EQ(keyboard.Claims, 0); // a keyboard never opened claims nothing
}

} // namespace
