// Key-to-screen latency, as a player meets it: a program under test runs on
// an 800x600 Xvfb of its own; after its first frame it gets presses of one key
// (Right by default; or several in turn) at random moments through XTest. Each press is held until
// the picture around the screen's centre changes, then let go, and the screen
// is left to settle before the next. One sample is the time from the press
// reaching the server (XSync returned) to the first X Damage notice, over the
// centre, after which the pixels there differ from before the press.
//
// Run by hand, or by `ctest -C bench -L bench`; never part of the default
// suite: it reports figures and fails only when it cannot measure.
//
// This file holds the command line and the measurement (the damage watcher,
// the program's run, its phases); Report.h the options, the results and
// their report.
//
//   project1_latency --program build/Project1
//                    [--reference build/bench/reference/project1_usual_game]
//                    [--presses 40] [--seed 1] [--key Right] [--gaps 300-700] [--wm] [--steps] [--json]
//
// --wm runs openbox on each server first. --steps preloads the tick probe
// (TickProbe.cpp) into each program and splits each press's time into its
// steps: when the keys were read, what the tick slept, when the picture was
// handed over and when that returned.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Report.h"
#include "tests/xsession/XSession.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using latency::Options;
using latency::Result;
using latency::ScreenHeight;
using latency::ScreenWidth;

// A rectangle of pixels, right and bottom exclusive.
struct Box {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool Meets(const Box& other) const
    {
        return Left < other.Right && other.Left < Right && Top < other.Bottom && other.Top < Bottom;
    }
};

// The tank stands at the centre, about (380,277)-(421,323); a margin of ten
// pixels takes in what turning it sweeps. The frame-rate text (50..200,
// 565..600) changes on its own and lies well outside.
constexpr Box Watched{370, 267, 431, 333};

// Set by SIGINT, SIGTERM and SIGHUP: every wait below gives up, and the run
// ends its programs and servers on the way out.
volatile sig_atomic_t stopRequested = 0;

// What the X I/O error handler ends, since Xlib leaves the process from
// there and no destructor runs.
pid_t serverPid = -1;
pid_t childPid = -1;

struct Stopped : std::runtime_error {
    Stopped() : std::runtime_error("interrupted") {}
};

void CheckStop()
{
    if (stopRequested)
        throw Stopped();
}

// The X server's damage notices, for the whole screen, one per rectangle drawn.
class DamageWatch {
public:
    explicit DamageWatch(Display* display) : display_(display)
    {
        int fixesEvent = 0, fixesError = 0, damageError = 0;
        if (!XFixesQueryExtension(display_, &fixesEvent, &fixesError) ||
            !XDamageQueryExtension(display_, &eventBase_, &damageError))
            throw std::runtime_error("the X server has no DAMAGE or XFIXES extension");
        int major = 0, minor = 0;
        XFixesQueryVersion(display_, &major, &minor);
        XDamageQueryVersion(display_, &major, &minor);
        damage_ = XDamageCreate(display_, DefaultRootWindow(display_), XDamageReportRawRectangles);
        XSync(display_, False);
    }
    ~DamageWatch()
    {
        XDamageDestroy(display_, damage_);
        XSync(display_, False);
    }
    DamageWatch(const DamageWatch&) = delete;
    DamageWatch& operator=(const DamageWatch&) = delete;

    struct Notice {
        Box Area;
        Clock::time_point At; // when it was read from the connection
    };

    // The next notice, or nothing once deadline has passed.
    std::optional<Notice> Next(Clock::time_point deadline)
    {
        while (true) {
            CheckStop();
            while (XPending(display_) > 0) {
                const auto at = Clock::now();
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type != eventBase_ + XDamageNotify)
                    continue;
                const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(event);
                return Notice{{d.area.x, d.area.y, d.area.x + d.area.width, d.area.y + d.area.height}, at};
            }
            const auto now = Clock::now();
            if (now >= deadline)
                return std::nullopt;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
            pollfd fd{ConnectionNumber(display_), POLLIN, 0};
            poll(&fd, 1, static_cast<int>(left.count()) + 1);
        }
    }

    // Reads and drops notices until deadline.
    void DrainUntil(Clock::time_point deadline)
    {
        while (Next(deadline)) {
        }
    }

    // Drops every notice the server has sent so far.
    void DrainNow()
    {
        XSync(display_, False);
        DrainUntil(Clock::now());
    }

private:
    Display* display_;
    int eventBase_ = 0;
    Damage damage_ = 0;
};

// The watched pixels as the server holds them now.
std::vector<char> ReadWatched(Display* display)
{
    XImage* image = XGetImage(display, DefaultRootWindow(display), Watched.Left, Watched.Top,
                              Watched.Right - Watched.Left, Watched.Bottom - Watched.Top, AllPlanes, ZPixmap);
    if (!image)
        throw std::runtime_error("the screen cannot be read back");
    std::vector<char> pixels(image->data, image->data + static_cast<std::size_t>(image->bytes_per_line) *
                                                            static_cast<std::size_t>(image->height));
    XDestroyImage(image);
    return pixels;
}

bool SeveralColours(const std::vector<char>& pixels)
{
    for (std::size_t i = 4; i + 4 <= pixels.size(); i += 4)
        if (std::memcmp(&pixels[i], &pixels[0], 3) != 0)
            return true;
    return false;
}

// "Up,Down" as {"Up", "Down"}.
std::vector<std::string> KeyNames(const std::string& list)
{
    std::vector<std::string> names;
    for (std::size_t from = 0; from <= list.size();) {
        const auto comma = std::min(list.find(',', from), list.size());
        names.push_back(list.substr(from, comma - from));
        from = comma + 1;
    }
    return names;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Waits until the watched pixels stay the same for 150 ms; returns them.
std::vector<char> Settled(Display* display, DamageWatch& damage)
{
    const auto giveUp = Clock::now() + 5s;
    auto before = ReadWatched(display);
    while (Clock::now() < giveUp) {
        damage.DrainUntil(Clock::now() + 150ms);
        auto now = ReadWatched(display);
        if (now == before)
            return now;
        before = std::move(now);
    }
    throw std::runtime_error("the picture at the centre keeps changing without a key held");
}

// The keys pressed in turn ("Up,Down" keeps a driving tank near the centre).
std::vector<KeyCode> KeyCodes(Display* display, const std::string& list)
{
    std::vector<KeyCode> keys;
    for (const std::string& name : KeyNames(list)) {
        const KeySym sym = XStringToKeysym(name.c_str());
        const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
        if (code == 0)
            throw std::runtime_error("the X server has no key for the keysym \"" + name + "\"");
        keys.push_back(code);
    }
    return keys;
}

// The program measured, on its server; what it wrote to standard error is
// kept for the message when it ends early.
class ProgramRun {
public:
    ProgramRun(e2e::XServer& server, const std::string& path, const std::vector<std::string>& env)
        : child_(e2e::StartOnServer(server, path, env))
    {
        childPid = child_->Pid();
    }
    pid_t Pid() const { return child_->Pid(); }
    const std::string& Errors() const { return errors_; }

    // Throws, with its status and its errors, when the program has ended.
    void ThrowIfEnded()
    {
        errors_ += child_->Stderr();
        while (!errors_.empty() && std::isspace(static_cast<unsigned char>(errors_.back())))
            errors_.pop_back();
        if (const auto status = child_->Wait(0ms)) {
            std::ostringstream message;
            message << "the program ended (status " << *status << ")";
            if (!errors_.empty())
                message << ": " << errors_;
            throw std::runtime_error(message.str());
        }
    }

    // Asks it to end; false when it had to be killed.
    bool End()
    {
        child_->Signal(SIGTERM);
        const bool ended = child_->Wait(5s).has_value();
        childPid = -1;
        return ended;
    }

private:
    std::unique_ptr<e2e::Child> child_;
    std::string errors_;
};

// Waits for the first frame: the program's window is up and something with
// more than one colour is drawn at the centre.
void AwaitFirstFrame(e2e::XServer& server, DamageWatch& damage, ProgramRun& run)
{
    const auto deadline = Clock::now() + 15s;
    bool windowUp = false, shown = false;
    while (!shown) {
        run.ThrowIfEnded();
        const auto notice = damage.Next(std::min(deadline, Clock::now() + 100ms));
        if (!notice && Clock::now() >= deadline)
            break;
        windowUp = windowUp || server.WindowOf(run.Pid()) != 0;
        if (notice && windowUp && notice->Area.Meets(Watched))
            shown = SeveralColours(ReadWatched(server.Connection()));
    }
    if (!shown)
        throw std::runtime_error(
            std::string(windowUp ? "its window showed no picture at the centre"
                                 : "no window with its process id (_NET_WM_PID) appeared") +
            " within 15 s of the start" + (run.Errors().empty() ? std::string() : ": " + run.Errors()));
}

// How often it draws over the centre with no key held, over one second.
int FramesInASecondAtRest(Display* display, DamageWatch& damage)
{
    Settled(display, damage);
    int frames = 0;
    const auto end = Clock::now() + 1s;
    while (const auto notice = damage.Next(end))
        if (notice->Area.Meets(Watched))
            ++frames;
    return frames;
}

// One sample: when the press reached the server, and when the centre changed.
struct Press {
    Clock::time_point Pressed, Changed;
};

long long MonotonicUs(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
}

// One sample: after the picture has settled and gapMs more have passed
// without a change, key is pressed and held until the centre changes (at
// most 2 s). The press and that change, or nothing.
std::optional<Press> OnePress(Display* display, DamageWatch& damage, ProgramRun& run, KeyCode key, int gapMs)
{
    std::vector<char> before;
    do {
        const auto settled = Settled(display, damage);
        damage.DrainUntil(Clock::now() + std::chrono::milliseconds(gapMs));
        run.ThrowIfEnded();
        before = ReadWatched(display);
        if (before != settled)
            before.clear(); // it moved while we waited: settle again
    } while (before.empty());
    damage.DrainNow();

    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XSync(display, False);
    const auto pressed = Clock::now();
    std::optional<Clock::time_point> changed;
    while (!changed) {
        const auto notice = damage.Next(pressed + 2s);
        if (!notice)
            break;
        if (notice->Area.Meets(Watched) && ReadWatched(display) != before)
            changed = notice->At;
    }
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    XSync(display, False);
    if (!changed)
        return std::nullopt;
    return Press{pressed, *changed};
}

// One program on a server of its own: the first frame, the rate at rest,
// then the presses.
void Measure(const Options& options, Result& result)
{
    e2e::XServer server(ScreenWidth, ScreenHeight);
    if (!server.Ok())
        throw std::runtime_error("Xvfb could not be started (is it installed?)");
    serverPid = server.Pid();
    Display* display = server.Connection();
    DamageWatch damage(display);
    const std::vector<KeyCode> keys = KeyCodes(display, options.Key);
    std::optional<e2e::WindowManager> wm;
    if (options.WindowManager && !wm.emplace(server).Ok())
        throw std::runtime_error("openbox did not start on the server");

    std::vector<std::string> env;
    const std::string log = "/tmp/project1_latency_probe." + std::to_string(getpid()) + "." + result.Name;
    if (options.Steps)
        env = {"LD_PRELOAD=" + options.Probe, "PROJECT1_PROBE_LOG=" + log};
    ProgramRun run(server, result.Path, env);
    AwaitFirstFrame(server, damage, run);
    result.FramesPerSecond = FramesInASecondAtRest(display, damage);

    std::mt19937 random(options.Seed);
    std::uniform_int_distribution<int> gap(options.GapMinMs, options.GapMaxMs);
    std::vector<long long> pressedUs, changedUs;
    for (int press = 0; press < options.Presses; ++press) {
        const KeyCode key = keys[static_cast<std::size_t>(press) % keys.size()];
        if (const auto seen = OnePress(display, damage, run, key, gap(random))) {
            result.SamplesMs.push_back(Ms(seen->Changed - seen->Pressed));
            pressedUs.push_back(MonotonicUs(seen->Pressed));
            changedUs.push_back(MonotonicUs(seen->Changed));
        } else
            ++result.Missed;
        run.ThrowIfEnded();
        if (result.SamplesMs.empty() && result.Missed == 3)
            throw std::runtime_error("three presses of " + options.Key +
                                     " in a row changed nothing at the centre");
    }

    if (!run.End())
        std::cerr << result.Name << ": did not end within 5 s of SIGTERM; killed\n";
    if (options.Steps) {
        std::ifstream in(log);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        result.PressSteps = latency::StepsFromLog(text, pressedUs, changedUs);
        std::remove(log.c_str());
    }
    serverPid = -1;
    if (result.SamplesMs.empty())
        throw std::runtime_error("no press changed the picture at the centre");
    result.Ok = true;
}

const char* Usage =
    "usage: project1_latency --program PATH [--reference PATH] [--presses N] [--seed N]\n"
    "                        [--key KEYSYM[,KEYSYM...]] [--gaps MIN-MAX] [--wm] [--steps] [--json]\n"
    "Measures key-to-screen latency of each program on its own 800x600 Xvfb.\n"
    "--wm runs openbox there first; --steps splits each press's time into its steps.\n"
    "Several keys are pressed in turn (Up,Down keeps a driving tank near the centre).\n";

std::optional<Options> Parse(int argc, char** argv)
{
    Options o;
    auto number = [](const std::string& text, int low, int high) -> std::optional<int> {
        char* end = nullptr;
        const long v = std::strtol(text.c_str(), &end, 10);
        if (text.empty() || *end != '\0' || v < low || v > high)
            return std::nullopt;
        return static_cast<int>(v);
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        const std::string value = hasValue ? argv[i + 1] : "";
        if (arg == "--json" || arg == "--wm" || arg == "--steps") {
            (arg == "--json" ? o.Json : arg == "--wm" ? o.WindowManager : o.Steps) = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            std::cout << Usage;
            std::exit(0);
        }
        if (!hasValue) {
            std::cerr << "project1_latency: " << arg << " needs a value\n";
            return std::nullopt;
        }
        ++i;
        if (arg == "--program") {
            o.Program = value;
        } else if (arg == "--reference") {
            o.Reference = value;
        } else if (arg == "--key") {
            o.Key = value;
        } else if (arg == "--presses") {
            const auto n = number(value, 1, 10000);
            if (!n) {
                std::cerr << "project1_latency: --presses wants a count from 1 to 10000\n";
                return std::nullopt;
            }
            o.Presses = *n;
        } else if (arg == "--seed") {
            const auto n = number(value, 0, 2147483647);
            if (!n) {
                std::cerr << "project1_latency: --seed wants a whole number\n";
                return std::nullopt;
            }
            o.Seed = static_cast<unsigned>(*n);
        } else if (arg == "--gaps") {
            const auto dash = value.find('-');
            const auto low = number(value.substr(0, dash), 50, 60000);
            const auto high =
                dash == std::string::npos ? std::nullopt : number(value.substr(dash + 1), 50, 60000);
            if (!low || !high || *low > *high) {
                std::cerr << "project1_latency: --gaps wants MIN-MAX in ms (50 or more)\n";
                return std::nullopt;
            }
            o.GapMinMs = *low;
            o.GapMaxMs = *high;
        } else {
            std::cerr << "project1_latency: unknown option " << arg << "\n";
            return std::nullopt;
        }
    }
#ifdef PROJECT1_TICK_PROBE
    o.Probe = PROJECT1_TICK_PROBE;
#endif
    if (o.Steps && (o.Probe.empty() || access(o.Probe.c_str(), R_OK) != 0)) {
        std::cerr << "project1_latency: --steps needs the tick probe, which this build has not made\n";
        return std::nullopt;
    }
    if (o.Program.empty()) {
        std::cerr << "project1_latency: --program is needed\n";
        return std::nullopt;
    }
    for (const std::string& name : KeyNames(o.Key))
        if (XStringToKeysym(name.c_str()) == NoSymbol) {
            std::cerr << "project1_latency: \"" << name << "\" is not a keysym (Right, Up, ...)\n";
            return std::nullopt;
        }
    for (const std::string* path : {&o.Program, &o.Reference})
        if (!path->empty() && access(path->c_str(), X_OK) != 0) {
            std::cerr << "project1_latency: cannot run " << *path << "\n";
            return std::nullopt;
        }
    return o;
}

void OnStopSignal(int) { stopRequested = 1; }

int OnLostServer(Display*)
{
    // Xlib leaves the process after this returns: end what we started first.
    if (childPid > 0)
        kill(childPid, SIGKILL);
    if (serverPid > 0)
        kill(serverPid, SIGTERM);
    static const char message[] = "project1_latency: lost the connection to the X server\n";
    [[maybe_unused]] const auto written = write(2, message, sizeof message - 1);
    _exit(1);
}

} // namespace

int main(int argc, char** argv)
{
    std::cout.setf(std::ios::unitbuf);
    const auto options = Parse(argc, argv);
    if (!options) {
        std::cerr << Usage;
        return 2;
    }
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaction(sig, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
    XSetIOErrorHandler(OnLostServer);

    std::vector<Result> results;
    results.emplace_back().Name = "program";
    results.back().Path = options->Program;
    if (!options->Reference.empty()) {
        results.emplace_back().Name = "reference";
        results.back().Path = options->Reference;
    }
    bool allOk = true;
    for (Result& r : results) {
        if (!options->Json)
            std::cerr << "measuring " << r.Name << " (" << r.Path << ") ...\n";
        try {
            Measure(*options, r);
        } catch (const Stopped&) {
            std::cerr << "project1_latency: interrupted; programs and servers ended\n";
            return 130;
        } catch (const std::exception& e) {
            r.Error = e.what();
            allOk = false;
        }
        childPid = -1;
        serverPid = -1;
    }
    if (options->Json)
        latency::PrintJson(*options, results);
    else
        latency::PrintText(*options, results);
    return allOk ? 0 : 1;
}
