#pragma once
// The platform seam: everything the program needs from the machine, as small
// interfaces of our own. Nothing outside platform/ includes SDL; the shell, the
// input component and the canvas talk only to these. Three backends implement
// them: platform/sdl (the desktops'), platform/web (a browser's) and
// platform/fake (scripted, for tests).
//
// All calls come from the one thread that runs the message loop.
//
// A service whose calls can fail says why the last one that failed did
// (LastFailure): the machine's own words where it gave any, recorded by the
// backend at the failing call. Whoever reports the failure reads it at once;
// the fixed message stays as it is and the cause goes beside it.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// ---- clock -----------------------------------------------------------------
// Read by the frame clock on every idle pass and by the display's pacing.
class IClock {
public:
    virtual ~IClock() = default;
    // Milliseconds since some fixed moment; wraps at 2^32.
    virtual std::uint32_t Milliseconds() = 0;
    // Microseconds, for the display's pacing only; wraps at 2^64.
    virtual std::uint64_t Microseconds() = 0;
    // Sleeps about that long (the display's wait for the next refresh).
    virtual void SleepMicroseconds(std::uint64_t us) = 0;
};

// ---- window and events -------------------------------------------------------
enum class EventKind {
    Shown,        // the window became visible
    FocusGained,  // the main window took the input focus from another program
    FocusLost,    // another program's window took the input focus
    CloseRequest, // the window manager asked the window to close
    Quit,         // the system asked the program to end (SIGTERM, SIGINT, logout)
    KeyDown,      // Key holds the virtual-key code, Alt whether Alt was held
    KeyUp,
    Repaint,      // the window must be drawn again
    SurfacesLost, // the screen's picture resources were lost and must be made again
};

struct Event {
    EventKind Kind = EventKind::Shown;
    int Key = 0;
    bool Alt = false;
};

struct WindowSettings {
    int Left = 0;
    int Top = 0;
    int ClientWidth = 1;
    int ClientHeight = 1;
    // What the desktop calls the window (task bar, window lists): the
    // application's title. A form's caption is never shown, as the window has
    // no title bar.
    std::string Title;
    bool Borderless = true;
};

// The main window. Created hidden by the form; the message loop pulls its events.
class IWindow {
public:
    virtual ~IWindow() = default;
    // Creates the window, still hidden. Returns false when no window can be made.
    virtual bool Create(const WindowSettings& settings) = 0;
    virtual void Show() = 0;
    virtual void Destroy() = 0;
    // Takes one waiting event; false when none is waiting. Never blocks.
    virtual bool PollEvent(Event& event) = 0;
    // Blocks until an event is waiting, without taking it.
    virtual void WaitEvent() = 0;
    // The same, for at most ms milliseconds (the frame clock waiting for its
    // next tick to be due).
    virtual void WaitEventTimeout(int ms) = 0;
    // The same, until an event is waiting or the screen's next refresh
    // begins, where the platform is told when refreshes begin (a browser's
    // animation frames: the wait then ends inside the frame's own callback,
    // before the page is drawn). The frame clock's wait on a display whose
    // ticks come with its refreshes (RefreshTie::Frames). Where the platform
    // is told no such thing, it waits at most a 60 Hz refresh's length.
    virtual void WaitEventOrRefresh() = 0;
    // Whether the window has the input focus at this moment.
    virtual bool HasFocus() = 0;
    // Why Create last failed; empty when the platform gave no reason.
    virtual std::string LastFailure() = 0;
};

// ---- message box -------------------------------------------------------------
class IMessageBox {
public:
    virtual ~IMessageBox() = default;
    // A modal box with the text, the caption, one OK button and the stop icon.
    // Returns false when no box could be shown.
    virtual bool ShowError(const std::string& text, const std::string& caption) = 0;
    // Why ShowError last failed; empty when the platform gave no reason.
    virtual std::string LastFailure() = 0;
};

// ---- display device ----------------------------------------------------------
struct DisplayMode {
    int Width = 0;
    int Height = 0;
    int BitCount = 0;
    friend bool operator==(const DisplayMode&, const DisplayMode&) = default;
};

enum class OpenResult { Ok, CannotCreate, LacksRequiredInterface };

// How showing a picture is tied to the display's refresh, as the device
// knows it; whether a show that may wait really does is measured by the
// display component, never taken from this.
enum class RefreshTie {
    Free,    // showing returns at once: the display component paces itself
    MayWait, // showing was asked to wait for the refresh (vsync)
    Unpaced, // nobody paces: pictures go out as fast as they are made
    // Showing returns at once, and the device knows when the screen takes its
    // next picture (a compositor's presentation times, or its frame
    // callbacks' own times): the display
    // component aims each picture at one refresh of that grid.
    Timed,
    // Showing returns at once, and the platform says when each refresh
    // begins (a browser's animation frames): one tick is due in each, as
    // soon as it has begun, and the window's WaitEventOrRefresh ends then.
    Frames,
};

struct RefreshFacts {
    RefreshTie Tie = RefreshTie::Free;
    // The refresh rate the system reports, in Hz; 0 when unknown.
    int RateHz = 0;
    // Changes whenever the way pictures reach the screen changes (a new
    // presenter, the output resized or moved to another monitor): what was
    // measured of the old way no longer holds.
    std::uint32_t Path = 0;
    // Timed only: the period of the refresh, and how long from the moment
    // Refresh() returned until the last moment a picture handed over still
    // reaches the next refresh.
    std::uint64_t PeriodUs = 0;
    std::uint64_t NextRefreshInUs = 0;
    // Frames only: how many refreshes have begun that a tick could still be
    // drawn in (it wraps); a tick is due when this differs from what it was
    // when the last tick began.
    std::uint32_t Frame = 0;
};

// The screen as the display component sees it: modes, a screen picture resource
// that can be lost, and showing a 16-bit RGB565 picture. Used only by TDXDraw.
class IDisplayDevice {
public:
    virtual ~IDisplayDevice() = default;
    virtual OpenResult Open() = 0;
    virtual std::vector<DisplayMode> Modes() = 0;
    virtual bool SetMode(const DisplayMode& mode) = 0;
    // Makes the screen ready to show pictures of the current mode's size.
    virtual bool MakeScreen() = 0;
    // Makes room for the off-screen 16-bit picture of that size that will be
    // shown (the back buffer); false when the device cannot take one.
    virtual bool MakeSurface(int width, int height) = 0;
    virtual bool ScreenLost() = 0;
    virtual bool RestoreScreen() = 0;
    virtual void ClearScreen() = 0;
    // Shows the RGB565 picture (pitch in pixels) with its top-left corner at
    // (x, y) of the logical screen; returns false when it could not be shown.
    virtual bool ShowPicture(const std::uint16_t* pixels, int pitch, int width, int height, int x, int y) = 0;
    // Reads anew what the way to the screen says of the refresh (a change of
    // that way, the timing a compositor or browser reports), for Refresh() to
    // give. TDXDraw calls it before each Refresh().
    virtual void PollRefresh() = 0;
    // How showing is tied to the refresh, as the last PollRefresh read it;
    // asked before every paced show and for the next tick's due time. No side
    // effect.
    virtual RefreshFacts Refresh() = 0;
    // The screen's logical pixels per inch, 0 when unknown.
    virtual int PixelsPerInch() = 0;
    // Releases the screen; the desktop is left in its own mode.
    virtual void Close() = 0;
    // Why the last call that failed (Open, SetMode, MakeScreen, MakeSurface,
    // RestoreScreen, ShowPicture) failed; empty when the platform gave no reason.
    virtual std::string LastFailure() = 0;
};

// ---- keyboard and joystick -----------------------------------------------------
// Down or up for each Windows virtual-key code.
using KeyArray = std::array<bool, 256>;

class IKeyboard {
public:
    virtual ~IKeyboard() = default;
    // Fills keys; false when the keyboard could not be read.
    virtual bool Read(KeyArray& keys) = 0;
    // The keys the program reads (those its key table names), told by
    // TDXInput when it opens the keyboard. A platform whose keys also serve
    // someone else (a browser's own shortcuts) leaves every other key to
    // them; elsewhere nothing changes.
    virtual void Claim(const KeyArray& /*keys*/) {}
};

struct JoystickState {
    // Raw axis positions and their travel.
    int X = 0, Y = 0, Z = 0;
    int Min = -32768, Max = 32767;
    std::array<bool, 32> Buttons{};
};

// Whether a stick's own self-centring force, if it has one, is switched on
// when it is opened.
enum class AutoCentre { Off, On };

// The system's joysticks. TDXInput opens the one it wants at start-up and on
// activation, closes it on deactivation, and on every read refreshes, notices
// plugging and unplugging, and reads. The page's touch stick (a finger on a
// phone's or tablet's screen) is one more joystick of this kind: one stick,
// always attached where the page can be touched, its X and Y the finger's
// way from where it was put down, the stick's radius the travel's end.
class IJoystick {
public:
    virtual ~IJoystick() = default;
    // Brings the list of attached joysticks and the open one's values up to
    // date. Cheap; called before every read.
    virtual void Update() = 0;
    // How many joysticks are attached, as of the last Update.
    virtual int Count() = 0;
    // Opens the joystick at position id among the attached ones; false when
    // there is none to open. Closes any joystick open before.
    virtual bool Open(int id, AutoCentre centre) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() = 0;
    // Whether the open joystick is still plugged in, as of the last Update.
    virtual bool IsAttached() = 0;
    // Reads the open joystick; false when none is open or it could not be read.
    virtual bool Read(JoystickState& state) = 0;
};

// ---- text ----------------------------------------------------------------------
// One rasterised string: Coverage is Width*Height bytes, 0 (empty) or 255 (ink),
// row after row. Origin is the top-left corner of the first character cell.
struct TextMask {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Coverage;
};

class IText {
public:
    virtual ~IText() = default;
    // Renders text in the program's sans-serif font with the given em height in
    // pixels. Returns false when it cannot.
    virtual bool Render(const std::string& text, int pixelHeight, TextMask& mask) = 0;
};

// ---- the bundle -------------------------------------------------------------------
// One platform, as handed to the application object at start.
struct Platform {
    IClock& Clock;
    IWindow& Window;
    IMessageBox& MessageBox;
    IDisplayDevice& Display;
    IKeyboard& Keyboard;
    IJoystick& Joystick;
    IText& Text;
    // The touch stick: a joystick that never reads anything where there is
    // no touch screen.
    IJoystick& TouchStick;

    // The same platform with one service in place of its own, as the soak run,
    // the benchmarks and the tests on SDL swap the window, the display or the
    // keyboard: platform.With(display).With(keyboard).
    Platform With(IWindow& window) const
    {
        return {Clock, window, MessageBox, Display, Keyboard, Joystick, Text, TouchStick};
    }
    Platform With(IDisplayDevice& display) const
    {
        return {Clock, Window, MessageBox, display, Keyboard, Joystick, Text, TouchStick};
    }
    Platform With(IKeyboard& keyboard) const
    {
        return {Clock, Window, MessageBox, Display, keyboard, Joystick, Text, TouchStick};
    }
};

} // namespace platform
