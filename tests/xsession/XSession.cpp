/*
 * Runs programs under a private Xvfb server for end-to-end tests. StartWithPipe forks the
 * processes, Xvfb and each Child, with one descriptor piped back: Xvfb's display number on
 * descriptor 3, a Child's standard error on 2. XServer holds the one Xlib connection that its
 * queries, XTest key presses, screen reads and OtherWindow share, so the server must outlive the
 * windows built on it. A Child is reaped once, by Wait or its destructor, and the status is cached
 * so no signal goes to a reaped pid.
 */
#include "tests/xsession/XSession.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "render/ColorConversion.h"

extern char** environ;

namespace e2e {

namespace {

// Starts argv (the program looked up on the PATH when it has no folder) in a
// child process whose descriptor `into` is the write end of a new pipe;
// readFd gets the read end. prepare runs in the child just before the
// program. The child's pid, or -1 when it cannot be started.
pid_t StartWithPipe(const std::vector<std::string>& argv, int into, const std::function<void()>& prepare,
                    int& readFd)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // When pipe() already returned into as the write end, dup2 would do nothing and closing
        // fds[1] would close into itself, so both are skipped.
        if (fds[1] != into) {
            dup2(fds[1], into);
            close(fds[1]);
        }
        // prepare runs after the descriptor moves, so its own redirections apply on top, and
        // before exec, so its environment changes reach the program.
        if (prepare)
            prepare();
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // _exit leaves the child without running the parent's exit handlers or flushing its copied
        // stdio buffers; execvp only returns on failure.
        _exit(127);
    }
    // The parent drops its write end so that reading fds[0] sees end of file once the child closes
    // its own.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return -1;
    }
    readFd = fds[0];
    return pid;
}

} // namespace

XServer::XServer(int width, int height) : width_(width), height_(height)
{
    // Xvfb writes its display number into descriptor 3, our pipe.
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    int numberFd = -1;
    pid_ = StartWithPipe(
        {"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}, 3,
        [] {
            const int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
        },
        numberFd);
    if (pid_ < 0)
        return;
    std::string number;
    char c;
    // If Xvfb dies before writing, read hits end of file and number stays empty: display_ stays
    // null, so Ok() is false, while pid_ still lets the destructor reap the process.
    while (read(numberFd, &c, 1) == 1 && c != '\n')
        number += c;
    close(numberFd);
    if (number.empty())
        return;
    name_ = ":" + number;
    display_ = XOpenDisplay(name_.c_str());
    // Windows come and go under the tests' feet (the program's, the window
    // manager's frames): an error about one that has gone is no reason to end.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
}

XServer::~XServer()
{
    if (display_)
        XCloseDisplay(display_);
    // SIGTERM and then waitpid, so no zombie is left; the connection is closed first, while the
    // server still answers.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

std::vector<std::uint16_t> XServer::Screen()
{
    std::vector<std::uint16_t> out;
    if (!display_)
        return out;
    // The screen was made with depth 24, so each pixel holds 8-bit red, green and blue at bits 16,
    // 8 and 0.
    XImage* image =
        XGetImage(display_, DefaultRootWindow(display_), 0, 0, width_, height_, AllPlanes, ZPixmap);
    if (!image)
        return out;
    // Row-major: pixel (x, y) lands at y * width + x.
    out.resize(static_cast<std::size_t>(width_) * height_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            const unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            out[static_cast<std::size_t>(y) * width_ + x] = render::Rgb565(
                static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b));
        }
    XDestroyImage(image);
    return out;
}

namespace {
void FakeKey(Display* d, const char* keysym, bool down)
{
    const KeySym sym = XStringToKeysym(keysym);
    const KeyCode code = XKeysymToKeycode(d, sym);
    XTestFakeKeyEvent(d, code, down ? True : False, CurrentTime);
    XFlush(d);
}
} // namespace

void XServer::KeyDown(const char* keysym) { FakeKey(display_, keysym, true); }
void XServer::KeyUp(const char* keysym) { FakeKey(display_, keysym, false); }
void XServer::Tap(const char* keysym)
{
    KeyDown(keysym);
    KeyUp(keysym);
}

bool XServer::NumLockOn()
{
    unsigned state = 0;
    XkbGetIndicatorState(display_, XkbUseCoreKbd, &state);
    // Bit 1 of the core keyboard's indicator mask.
    return (state & 2) != 0;
}

namespace {
// The first value of a 32-bit property of window, or nothing.
std::optional<unsigned long> CardinalProperty(Display* d, Window window, const char* name, Atom type)
{
    // With only_if_exists True, a name never interned gives None; no window can then hold the
    // property, so nothing is fetched.
    const Atom property = XInternAtom(d, name, True);
    if (property == None)
        return std::nullopt;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<unsigned long> value;
    // One 32-bit unit of the given type is fetched; a wrong type, a wrong format or an empty
    // property leaves value empty.
    if (XGetWindowProperty(d, window, property, 0, 1, False, type, &actualType, &format, &count, &after,
                           &data) == Success &&
        data && format == 32 && count == 1)
        value = *reinterpret_cast<unsigned long*>(data);
    if (data)
        XFree(data);
    return value;
}

Window FindPidWindow(Display* d, Window window, unsigned long pid)
{
    XWindowAttributes attributes;
    // A nullopt never equals pid; the viewable check passes over unmapped windows of the same
    // process.
    if (CardinalProperty(d, window, "_NET_WM_PID", XA_CARDINAL) == pid &&
        XGetWindowAttributes(d, window, &attributes) && attributes.map_state == IsViewable)
        return window;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // Fails when the window has gone meanwhile; the error handler swallows the X error, and the
    // branch counts as not found.
    if (!XQueryTree(d, window, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    // Depth-first, stopping at the first match, so the search descends through a window manager's
    // frames to the program's window.
    for (unsigned i = 0; i < count && !found; ++i)
        found = FindPidWindow(d, children[i], pid);
    if (children)
        XFree(children);
    return found;
}
} // namespace

unsigned long XServer::WindowOf(pid_t pid)
{
    return FindPidWindow(display_, DefaultRootWindow(display_), static_cast<unsigned long>(pid));
}

std::string XServer::TextProperty(unsigned long window, const char* name)
{
    const Atom property = XInternAtom(display_, name, True);
    if (property == None)
        return {};
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string value;
    // At most 1024 32-bit units, 4096 bytes; anything longer is cut. Any type is accepted, so
    // STRING and UTF8_STRING both read, but only in format 8.
    if (XGetWindowProperty(display_, window, property, 0, 1024, False, AnyPropertyType, &actualType, &format,
                           &count, &after, &data) == Success &&
        data && format == 8)
        value.assign(reinterpret_cast<const char*>(data), count);
    if (data)
        XFree(data);
    return value;
}

std::string XServer::WindowClass(unsigned long window)
{
    XClassHint hint{};
    if (!XGetClassHint(display_, window, &hint))
        return {};
    // A missing part becomes empty and the slash stays; both strings belong to Xlib and are freed
    // here.
    std::string value =
        std::string(hint.res_name ? hint.res_name : "") + "/" + (hint.res_class ? hint.res_class : "");
    if (hint.res_name)
        XFree(hint.res_name);
    if (hint.res_class)
        XFree(hint.res_class);
    return value;
}

unsigned long XServer::FocusWindow()
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    return focus;
}

void XServer::Activate(unsigned long window)
{
    // Without a window manager nothing acts on _NET_ACTIVE_WINDOW, so the window is raised and
    // focused directly; XSync has the server apply both before returning.
    if (!WindowManagerRunning()) {
        XRaiseWindow(display_, window);
        XSetInputFocus(display_, window, RevertToParent, CurrentTime);
        XSync(display_, False);
        return;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2; // from a pager: the window manager obeys without second thoughts
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, DefaultRootWindow(display_), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(display_, False);
}

bool XServer::WindowManagerRunning()
{
    // An absent property and a value of 0 both read as no manager.
    return CardinalProperty(display_, DefaultRootWindow(display_), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW)
               .value_or(0) != 0;
}

std::vector<unsigned long> XServer::CardinalList(unsigned long window, const char* name)
{
    std::vector<unsigned long> values;
    const Atom property = XInternAtom(display_, name, True);
    if (property == None)
        return values;
    // offset counts 32-bit units and after counts bytes left. For example, a 256 x 256 icon has 2
    // + 65536 values: the first read gets 65536 with 8 bytes after, and the second, at offset
    // 65536, gets the last 2.
    long offset = 0;
    while (true) {
        Atom actualType = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const bool ok = XGetWindowProperty(display_, window, property, offset, 65536, False, XA_CARDINAL,
                                           &actualType, &format, &count, &after, &data) == Success &&
                        data && format == 32;
        if (ok) {
            // Format 32 comes back as longs whatever their size.
            const auto* longs = reinterpret_cast<unsigned long*>(data);
            values.insert(values.end(), longs, longs + count);
        }
        if (data)
            XFree(data);
        if (!ok || after == 0)
            return values;
        offset += static_cast<long>(count);
    }
}

WindowManager::WindowManager(XServer& server)
    // openbox talks on standard output (a missing menu file): keep the test's quiet.
    : process_({"/bin/sh", "-c", "exec openbox --sm-disable >/dev/null"},
               {"DISPLAY=" + server.Name(), "HOME=/tmp", "PATH=/usr/bin:/bin"}, true)
{
    using namespace std::chrono_literals;
    // If the announcement has not come within ten seconds, ok_ stays false; the process still runs
    // until the object kills it.
    ok_ = WaitFor(10s, [&] { return server.WindowManagerRunning(); });
}

// Uses the server's own connection, so it must be destroyed before the XServer.
OtherWindow::OtherWindow(XServer& server, int x, int y, int width, int height) : display_(server.Connection())
{
    const int screen = DefaultScreen(display_);
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), 0, BlackPixel(display_, screen),
                                  WhitePixel(display_, screen));
    XSizeHints hints{};
    // User-specified position and size ask a window manager to place the window where asked.
    hints.flags = USPosition | USSize;
    hints.x = x;
    hints.y = y;
    hints.width = width;
    hints.height = height;
    XSetWMNormalHints(display_, window_, &hints);
    XStoreName(display_, window_, "other");
    XMapRaised(display_, window_);
    XSync(display_, False);
}

OtherWindow::~OtherWindow()
{
    XDestroyWindow(display_, window_);
    XSync(display_, False);
}

Child::Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool clearEnv)
{
    // Its standard error is our pipe.
    pid_ = StartWithPipe(
        argv, 2,
        [&] {
            // This runs in the forked child, so only the child's environment changes; the strings
            // putenv points to stay alive there until exec.
            if (clearEnv)
                clearenv();
            for (const std::string& e : env)
                putenv(const_cast<char*>(e.c_str()));
        },
        stderrFd_);
    if (pid_ > 0)
        fcntl(stderrFd_, F_SETFL, O_NONBLOCK);
}

Child::~Child()
{
    // Once Wait has reaped the process its pid may belong to another process, so kill and waitpid
    // run only while status_ is empty.
    if (pid_ > 0 && !status_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (stderrFd_ >= 0)
        close(stderrFd_);
}

std::optional<int> Child::Wait(std::chrono::milliseconds timeout)
{
    if (status_)
        return status_;
    // The child is checked at least once, even with a zero timeout, and then every 10 ms.
    const auto end = std::chrono::steady_clock::now() + timeout;
    do {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // A death by a signal reads as 128 plus its number, e.g. SIGKILL 9 gives 137.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return status_;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < end);
    return std::nullopt;
}

void Child::Signal(int sig)
{
    if (pid_ > 0 && !status_)
        kill(pid_, sig);
}

std::string Child::Stderr()
{
    std::string out;
    char buf[4096];
    ssize_t n;
    // Stops at end of file or at -1 when nothing more is waiting; the bytes read are consumed, so
    // each call returns only what came since the last.
    while ((n = read(stderrFd_, buf, sizeof buf)) > 0)
        out.append(buf, static_cast<std::size_t>(n));
    return out;
}

long Child::CpuTicks()
{
    std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The process name in parentheses can hold spaces, so the fields start after the last ')';
    // close + 2 skips ") " to field 3. utime and stime are fields 14 and 15, and a process that
    // has gone reads empty and gives -1.
    const auto close = s.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream rest(s.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14)
            utime = std::stol(field);
        if (i == 15)
            stime = std::stol(field);
    }
    return utime + stime;
}

long Child::ResidentKb()
{
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

std::unique_ptr<Child> StartOnServer(XServer& server, const std::string& path,
                                     const std::vector<std::string>& env)
{
    // These two come first, so the same names given in env are put later and win; the rest of the
    // test's environment is inherited.
    std::vector<std::string> all{"DISPLAY=" + server.Name(), "SDL_VIDEODRIVER=x11"};
    all.insert(all.end(), env.begin(), env.end());
    return std::make_unique<Child>(std::vector<std::string>{path}, all);
}

bool WaitFor(std::chrono::milliseconds timeout, const std::function<bool()>& cond)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // cond is tried before the deadline check, so it runs at least once, and once more after
        // the last sleep.
        if (cond())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void WritePpm(const std::string& path, const std::vector<std::uint16_t>& pixels, int width, int height)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    for (const std::uint16_t p : pixels) {
        // Shifting back to 8 bits leaves the low bits zero, so white 0xFFFF comes out as 248, 252,
        // 248; pixels must hold width * height values.
        const unsigned char rgb[3] = {static_cast<unsigned char>((p >> 11) << 3),
                                      static_cast<unsigned char>(((p >> 5) & 63) << 2),
                                      static_cast<unsigned char>((p & 31) << 3)};
        out.write(reinterpret_cast<const char*>(rgb), 3);
    }
}

} // namespace e2e
