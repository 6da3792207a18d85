#pragma once
// The scripted backend: a real, built implementation of every interface of the
// seam, driven by tests. Time moves only when a test (or a sleep) moves it;
// events wait in a queue with the time at which they become due; every shown
// picture and every message box is recorded.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/present/CompositorTiming.h"

namespace platform::fake {

class FakeClock : public IClock {
public:
    std::uint32_t Milliseconds() override;
    std::uint64_t Microseconds() override;
    void SleepMicroseconds(std::uint64_t us) override;

    // Moved on by this much at every millisecond reading (0: time stands still).
    std::uint64_t AutoAdvanceUs = 0;
    std::uint64_t nowUs = 0;
    // The millisecond reading is offset by this much, to test the 2^32 wrap.
    std::uint32_t MsOffset = 0;
    std::uint64_t SleptUs = 0;
    int Sleeps = 0;
};

class FakeWindow : public IWindow {
public:
    explicit FakeWindow(FakeClock& clock) : clock_(clock) {}
    bool Create(const WindowSettings& settings) override;
    void Show() override;
    void Destroy() override;
    bool PollEvent(Event& event) override;
    void WaitEvent() override;
    // Moves the clock on to the next event's due time or by ms, whichever
    // comes first.
    void WaitEventTimeout(int ms) override;
    // With RefreshPeriodUs: moves the clock on to the next event's due time
    // or to the next refresh's beginning (a multiple of the period), which
    // it counts in RefreshesBegun; an event due at that very moment is
    // taken after the refresh has begun. Without: as WaitEventTimeout(16).
    void WaitEventOrRefresh() override;
    bool HasFocus() override { return Focused; }
    std::string LastFailure() override { return lastFailure_; }

    // Queues an event, due at once or after the given delay on the fake clock.
    void Push(Event event, std::uint64_t afterMs = 0);
    void Push(EventKind kind, std::uint64_t afterMs = 0) { Push(Event{kind}, afterMs); }

    bool FailCreate = false;
    // What a failing call gives as its cause.
    std::string Cause = "scripted failure";
    bool Created = false;
    bool Visible = false;
    bool Destroyed = false;
    bool Focused = true;
    WindowSettings Settings;
    int Waits = 0;
    int TimedWaits = 0;
    int RefreshWaits = 0;
    // Where refreshes begin, as a browser's animation frames do: every
    // multiple of this on the fake clock (0: nowhere). Only those whose
    // beginning ended a WaitEventOrRefresh are counted, as a browser's frame
    // counts for a tick only when the program waits for it.
    std::uint64_t RefreshPeriodUs = 0;
    std::uint32_t RefreshesBegun = 0;
    // Called at every timed wait with its length, before the clock moves.
    std::function<void(int ms)> OnTimedWait;
    // Set when the loop waited with nothing left to come; a Quit is then queued
    // so that a test can never hang.
    bool WaitedForever = false;
    // Called at every PollEvent, before the queue is looked at.
    std::function<void()> OnPoll;
    std::vector<std::string> Log; // "create", "show", "destroy"

private:
    std::string lastFailure_;
    bool shownOnce_ = false;
    struct Pending {
        std::uint64_t DueUs;
        Event E;
    };
    FakeClock& clock_;
    std::deque<Pending> queue_;
};

class FakeMessageBox : public IMessageBox {
public:
    bool ShowError(const std::string& text, const std::string& caption) override;
    std::string LastFailure() override { return lastFailure_; }
    bool CanShow = true;
    // What a failing call gives as its cause.
    std::string Cause = "scripted failure";
    struct Shown {
        std::string Text;
        std::string Caption;
    };
    std::vector<Shown> Boxes;
    // Runs while the box is "open": a test can queue events or close the window.
    std::function<void()> WhileOpen;

private:
    std::string lastFailure_;
};

// A display whose show may wait for a refresh of its own (RefreshPeriodUs,
// on the fake clock, from its zero): as a compositor's frame callbacks do, a
// show first waits until the picture before it has gone to the screen, then
// hands its picture over, which goes out at the next refresh. With Pace
// Timed it never waits: it says when the next refresh takes its picture (at
// each multiple of the period), and a picture handed over goes out at the
// first refresh at or after that moment, replacing any handed over before it
// for the same one. With Pace Frames it never waits either: the refreshes
// begin where the window's waits see them begin (FakeWindow::RefreshPeriodUs),
// a picture goes into the refresh that has begun last, and Refresh() counts
// the refreshes begun. Without a clock or a period, shows return at once.
//
// With FrameCallbacks (and a period) it is a compositor that sends only frame
// callbacks, as sway's headless backend does, and the display keeps to its
// frames as our own Wayland buffers do, by the same rules
// (present::CompositorTiming): each picture goes out at the compositor's
// first frame after it is handed over, and its callback comes then, carrying
// that frame's time in milliseconds; the callbacks that have come are read
// only at a step of the display (PollRefresh, ShowPicture), so one that
// comes while nobody asks is read late; Refresh() only tells what was read.
// A show that is not timed first waits for the callback of the one before,
// at most CompositorTiming::FrameWaitMs. While hidden (SetHidden) no
// callback comes; those owed come at the first frame after the window is
// shown again.
class FakeDisplay : public IDisplayDevice {
public:
    explicit FakeDisplay(FakeClock* clock = nullptr, const FakeWindow* window = nullptr)
        : clock_(clock), window_(window)
    {
    }
    OpenResult Open() override;
    std::vector<DisplayMode> Modes() override { return AvailableModes; }
    bool SetMode(const DisplayMode& mode) override;
    bool MakeScreen() override;
    bool MakeSurface(int width, int height) override;
    bool ScreenLost() override { return Lost; }
    bool RestoreScreen() override;
    void ClearScreen() override;
    bool ShowPicture(const std::uint16_t* pixels, int pitch, int width, int height, int x, int y) override;
    // Reads the frame callbacks that have come (with FrameCallbacks); else
    // nothing to read: Refresh() follows the fake clock and the window's
    // refreshes at once. Counted, for the tests of who polls.
    void PollRefresh() override;
    // What the last PollRefresh read, at the fake clock's time; changes nothing.
    RefreshFacts Refresh() override;
    int PixelsPerInch() override { return Ppi; }
    void Close() override;
    std::string LastFailure() override { return lastFailure_; }

    // What the device offers and how it fails, and what a failing call gives
    // as its cause.
    std::string Cause = "scripted failure";
    std::vector<DisplayMode> AvailableModes{{800, 600, 16}};
    OpenResult OpenAs = OpenResult::Ok;
    bool FailMakeScreen = false;
    bool FailMakeSurface = false;
    bool FailRestore = false;
    bool FailShow = false;
    RefreshTie Tie = RefreshTie::Free;
    int RateHz = 60;
    std::uint32_t Path = 0;
    // The refresh a show waits for; 0: shows return at once.
    std::uint64_t RefreshPeriodUs = 0;
    // What a show costs after its wait (a software GL's drawing and copy; for
    // the frame callbacks' compositor, writing the buffer before it is handed over).
    std::uint64_t ShowWorkUs = 0;
    bool FrameCallbacks = false;
    void SetHidden(bool hidden);
    bool Hidden() const { return hidden_; }
    const present::CompositorTiming& CallbackTiming() const { return timing_; }
    int Ppi = 96;
    bool Lost = false;

    // What happened.
    bool IsOpen = false;
    int RefreshPolls = 0;
    DisplayMode Mode;
    std::vector<DisplayMode> ModesTried;
    struct Picture {
        int X = 0, Y = 0, Width = 0, Height = 0;
        std::vector<std::uint16_t> Pixels; // Width*Height, row after row
        // With a refresh period: when the show was called and returned, and
        // the refresh at which the picture reaches the screen (its number;
        // Frames: the refresh it was put into, counted as the window's
        // RefreshesBegun).
        std::uint64_t CalledUs = 0, ReturnedUs = 0;
        std::uint64_t Refresh = 0;
        // Frame callbacks: handed over on the grid the callbacks lay, without
        // waiting for the one before.
        bool Timed = false;
    };
    std::vector<Picture> Shown;
    // Called after each picture shown (a test reads the clock, or moves it on
    // by what a show costs).
    std::function<void()> OnShow;
    int Clears = 0;
    int Restores = 0;
    std::vector<std::string> Log;

private:
    FakeClock* clock_;
    const FakeWindow* window_;
    std::string lastFailure_;
    // The refresh at which the last picture goes out.
    std::uint64_t goesOutUs_ = 0;

    // The frame callbacks' compositor.
    struct Callback {
        std::uint64_t AskedUs, ExpectedNs;
    };
    // The compositor's frame at which the callback asked at askedUs comes
    // (its first frame after the commit that the window is shown at); 0:
    // not yet known (hidden).
    std::uint64_t CallbackFrameUs(std::uint64_t askedUs) const;
    void ReadCallbacks();
    void ShowOnCallbacks(Picture& picture);
    present::CompositorTiming timing_;
    std::deque<Callback> callbacks_;
    bool hidden_ = false;
    std::uint64_t hiddenFromUs_ = 0, shownAgainUs_ = 0;
};

class FakeKeyboard : public IKeyboard {
public:
    bool Read(KeyArray& keys) override;
    void Claim(const KeyArray& keys) override
    {
        Claimed = keys;
        ++Claims;
    }
    KeyArray Keys{};
    KeyArray Claimed{};
    int Claims = 0;
    bool Fail = false;
    int Reads = 0;
};

// Attached sticks are counted by Sticks; the open one is always the first.
// Unplugging (Sticks to 0) leaves it open but no longer attached, as a real
// stick does until it is closed.
class FakeJoystick : public IJoystick {
public:
    void Update() override { ++Updates; }
    int Count() override { return Sticks; }
    bool Open(int id, AutoCentre centre) override;
    void Close() override { Opened = false; }
    bool IsOpen() override { return Opened; }
    bool IsAttached() override { return Opened && Sticks > 0; }
    bool Read(JoystickState& state) override;
    int Sticks = 0;
    bool Opened = false;
    bool FailRead = false;
    JoystickState State;
    int Opens = 0;
    int Updates = 0;
    AutoCentre Centre = AutoCentre::Off;
};

// Glyphs as solid boxes: each character is a cell of pixelHeight/2 x pixelHeight
// with a one-pixel gap on its right; a blank is an empty cell.
class FakeText : public IText {
public:
    bool Render(const std::string& text, int pixelHeight, TextMask& mask) override;
    bool Fail = false;
    int Renders = 0;
};

// Everything in one, with the bundle the application takes.
struct FakePlatform {
    FakeClock Clock;
    FakeWindow Window{Clock};
    FakeMessageBox MessageBox;
    FakeDisplay Display{&Clock, &Window};
    FakeKeyboard Keyboard;
    FakeJoystick Joystick;
    FakeText Text;
    FakeJoystick TouchStick; // none attached unless a test says so
    Platform Bundle() { return {Clock, Window, MessageBox, Display, Keyboard, Joystick, Text, TouchStick}; }
};

} // namespace platform::fake
