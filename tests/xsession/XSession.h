#pragma once
// What a run of a real program on its own X server needs around it: an X
// server of a given size, a window manager, the program as a child process,
// the screen read back in RGB565, key presses through XTest, and the windows
// and focus of the server. The end-to-end tests (tests/e2e) and the
// key-to-screen measurement (bench/latency) build their runs from these.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace e2e {

// An Xvfb server on a free display number, ended with the object.
class XServer {
public:
    XServer(int width, int height);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    bool Ok() const { return display_ != nullptr; }
    // The server's process, for ending it where no destructor will run.
    pid_t Pid() const { return pid_; }
    const std::string& Name() const { return name_; }
    Display* Connection() { return display_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // The whole screen, each pixel reduced to RGB565.
    std::vector<std::uint16_t> Screen();
    // A key by its X keysym name ("Up", "KP_8", "F4", "Alt_L", "Num_Lock").
    void KeyDown(const char* keysym);
    void KeyUp(const char* keysym);
    void Tap(const char* keysym);
    bool NumLockOn();

    // The top-level window whose _NET_WM_PID is pid, or 0.
    unsigned long WindowOf(pid_t pid);
    // A text property of window (WM_NAME, _NET_WM_NAME, ...), empty when unset.
    std::string TextProperty(unsigned long window, const char* name);
    // The window's WM_CLASS as "instance/class".
    std::string WindowClass(unsigned long window);
    // The window holding the input focus (0 for none, 1 for PointerRoot).
    unsigned long FocusWindow();
    // Asks the window manager to activate window (raise it and give it the focus).
    void Activate(unsigned long window);
    // Whether a window manager has announced itself on the root window.
    bool WindowManagerRunning();
    // Every value of a 32-bit CARDINAL property of window ("_NET_WM_ICON":
    // width, height, then ARGB pixels, top row first); empty when unset.
    std::vector<unsigned long> CardinalList(unsigned long window, const char* property);

private:
    pid_t pid_ = -1;
    Display* display_ = nullptr;
    std::string name_;
    int width_, height_;
};

// A child process with extra environment, killed with the object if still running.
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool clearEnv = false);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    pid_t Pid() const { return pid_; }
    // The exit status when it ends within the time, else nothing.
    std::optional<int> Wait(std::chrono::milliseconds timeout);
    void Signal(int sig);
    // What it wrote to standard error so far (read after it ended).
    std::string Stderr();
    // Processor time used so far, in clock ticks (utime + stime from /proc).
    long CpuTicks();
    // Resident memory in kB, from /proc.
    long ResidentKb();

private:
    pid_t pid_ = -1;
    int stderrFd_ = -1;
    std::optional<int> status_;
};

// openbox on a server, ready (announced on the root window) once Ok() holds;
// ended with the object.
class WindowManager {
public:
    explicit WindowManager(XServer& server);
    bool Ok() const { return ok_; }

private:
    Child process_;
    bool ok_ = false;
};

// A plain mapped window of another client on the server, destroyed with the
// object: what the focus goes to when the program is left.
class OtherWindow {
public:
    OtherWindow(XServer& server, int x, int y, int width, int height);
    ~OtherWindow();
    OtherWindow(const OtherWindow&) = delete;
    OtherWindow& operator=(const OtherWindow&) = delete;
    unsigned long Id() const { return window_; }

private:
    Display* display_;
    unsigned long window_ = 0;
};

// The program at path on server, through SDL's X11 driver, with extra
// environment on top of these two.
std::unique_ptr<Child> StartOnServer(XServer& server, const std::string& path,
                                     const std::vector<std::string>& env = {});

// Polls cond every 20 ms until it holds or the time is up.
bool WaitFor(std::chrono::milliseconds timeout, const std::function<bool()>& cond);

// Writes an RGB565 picture as PNG-less portable pixmap (for a person to look at).
void WritePpm(const std::string& path, const std::vector<std::uint16_t>& pixels, int width, int height);

} // namespace e2e
