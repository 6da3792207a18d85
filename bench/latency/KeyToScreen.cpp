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
//   project1_latency --program build/Project1
//                    [--reference build/platform/sdl/reference/project1_usual_way]
//                    [--presses 40] [--seed 1] [--key Right] [--gaps 300-700] [--json]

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
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/xsession/XSession.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int ScreenWidth = 800;
constexpr int ScreenHeight = 600;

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

struct Options {
    std::string Program;
    std::string Reference;
    int Presses = 40;
    unsigned Seed = 1;
    std::string Key = "Right";
    int GapMinMs = 300;
    int GapMaxMs = 700;
    bool Json = false;
};

struct Result {
    std::string Name;
    std::string Path;
    bool Ok = false;
    std::string Error;
    std::vector<double> SamplesMs;
    int Missed = 0;          // presses that changed nothing within the time
    int FramesPerSecond = 0; // damage notices over the centre in a second at rest
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The nearest-rank percentile.
double Percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const auto rank = static_cast<std::size_t>(std::ceil(p / 100 * static_cast<double>(v.size())));
    return v[std::max<std::size_t>(rank, 1) - 1];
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
    const auto give_up = Clock::now() + 5s;
    auto before = ReadWatched(display);
    while (Clock::now() < give_up) {
        damage.DrainUntil(Clock::now() + 150ms);
        auto now = ReadWatched(display);
        if (now == before)
            return now;
        before = std::move(now);
    }
    throw std::runtime_error("the picture at the centre keeps changing without a key held");
}

void Measure(const Options& options, Result& result)
{
    e2e::XServer server(ScreenWidth, ScreenHeight);
    if (!server.Ok())
        throw std::runtime_error("Xvfb could not be started (is it installed?)");
    serverPid = server.Pid();
    Display* display = server.Connection();
    DamageWatch damage(display);
    // The keys pressed in turn: "Up,Down" keeps a driving tank near the centre.
    std::vector<KeyCode> keys;
    for (const std::string& name : KeyNames(options.Key)) {
        const KeySym sym = XStringToKeysym(name.c_str());
        const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
        if (code == 0)
            throw std::runtime_error("the X server has no key for the keysym \"" + name + "\"");
        keys.push_back(code);
    }

    auto child = e2e::StartOnServer(server, result.Path);
    childPid = child->Pid();
    std::string childErrors;
    auto ended = [&] {
        childErrors += child->Stderr();
        while (!childErrors.empty() && std::isspace(static_cast<unsigned char>(childErrors.back())))
            childErrors.pop_back();
        if (const auto status = child->Wait(0ms)) {
            std::ostringstream message;
            message << "the program ended (status " << *status << ")";
            if (!childErrors.empty())
                message << ": " << childErrors;
            throw std::runtime_error(message.str());
        }
    };

    // The first frame: the program's window is up and something with more
    // than one colour is drawn at the centre.
    const auto first_deadline = Clock::now() + 15s;
    bool windowUp = false, shown = false;
    while (!shown) {
        ended();
        const auto notice = damage.Next(std::min(first_deadline, Clock::now() + 100ms));
        if (!notice && Clock::now() >= first_deadline)
            break;
        windowUp = windowUp || server.WindowOf(child->Pid()) != 0;
        if (notice && windowUp && notice->Area.Meets(Watched))
            shown = SeveralColours(ReadWatched(display));
    }
    if (!shown)
        throw std::runtime_error(
            std::string(windowUp ? "its window showed no picture at the centre"
                                 : "no window with its process id (_NET_WM_PID) appeared") +
            " within 15 s of the start" + (childErrors.empty() ? std::string() : ": " + childErrors));

    // How often it draws over the centre with no key held, over one second.
    Settled(display, damage);
    const auto count_end = Clock::now() + 1s;
    while (const auto notice = damage.Next(count_end))
        if (notice->Area.Meets(Watched))
            ++result.FramesPerSecond;

    std::mt19937 random(options.Seed);
    std::uniform_int_distribution<int> gap(options.GapMinMs, options.GapMaxMs);
    for (int press = 0; press < options.Presses; ++press) {
        std::vector<char> before;
        do {
            const auto settled = Settled(display, damage);
            damage.DrainUntil(Clock::now() + std::chrono::milliseconds(gap(random)));
            ended();
            before = ReadWatched(display);
            if (before != settled)
                before.clear(); // it moved while we waited: settle again
        } while (before.empty());
        damage.DrainNow();

        const KeyCode key = keys[static_cast<std::size_t>(press) % keys.size()];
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
        if (changed)
            result.SamplesMs.push_back(Ms(*changed - pressed));
        else
            ++result.Missed;
        ended();
        if (result.SamplesMs.empty() && result.Missed == 3)
            throw std::runtime_error("three presses of " + options.Key +
                                     " in a row changed nothing at the centre");
    }

    child->Signal(SIGTERM);
    if (!child->Wait(5s))
        std::cerr << result.Name << ": did not end within 5 s of SIGTERM; killed\n";
    childPid = -1;
    serverPid = -1;
    if (result.SamplesMs.empty())
        throw std::runtime_error("no press changed the picture at the centre");
    result.Ok = true;
}

std::string Fixed(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

void PrintText(const Options& options, const std::vector<Result>& results)
{
    std::cout << "key-to-screen latency: " << options.Presses << " presses of " << options.Key
              << " at random moments (gaps " << options.GapMinMs << "-" << options.GapMaxMs << " ms, seed "
              << options.Seed << "), Xvfb " << ScreenWidth << "x" << ScreenHeight << "\n";
    for (const Result& r : results) {
        std::cout << r.Name << " (" << r.Path << "): ";
        if (!r.Ok) {
            std::cout << "not measured: " << r.Error << "\n";
            continue;
        }
        std::cout << "median " << Fixed(Median(r.SamplesMs)) << " ms, 90th percentile "
                  << Fixed(Percentile(r.SamplesMs, 90)) << " ms (" << r.SamplesMs.size() << " of "
                  << options.Presses << " presses seen; " << r.FramesPerSecond
                  << " frames a second at rest)\n  samples (ms):";
        for (const double s : r.SamplesMs)
            std::cout << " " << Fixed(s);
        std::cout << "\n";
    }
}

std::string Quoted(const std::string& s)
{
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
            continue;
        }
        out += c;
    }
    return out + "\"";
}

void PrintJson(const Options& options, const std::vector<Result>& results)
{
    std::cout << "{\"presses\": " << options.Presses << ", \"key\": " << Quoted(options.Key)
              << ", \"seed\": " << options.Seed << ", \"gap_ms\": [" << options.GapMinMs << ", "
              << options.GapMaxMs << "], \"runs\": [";
    for (std::size_t i = 0; i < results.size(); ++i) {
        const Result& r = results[i];
        std::cout << (i ? ", " : "") << "{\"name\": " << Quoted(r.Name) << ", \"path\": " << Quoted(r.Path);
        if (r.Ok) {
            std::cout << ", \"median_ms\": " << Fixed(Median(r.SamplesMs))
                      << ", \"p90_ms\": " << Fixed(Percentile(r.SamplesMs, 90))
                      << ", \"missed\": " << r.Missed << ", \"frames_per_second\": " << r.FramesPerSecond
                      << ", \"samples_ms\": [";
            for (std::size_t j = 0; j < r.SamplesMs.size(); ++j)
                std::cout << (j ? ", " : "") << Fixed(r.SamplesMs[j]);
            std::cout << "]";
        } else {
            std::cout << ", \"error\": " << Quoted(r.Error);
        }
        std::cout << "}";
    }
    std::cout << "]}\n";
}

const char* Usage = "usage: project1_latency --program PATH [--reference PATH] [--presses N] [--seed N]\n"
                    "                        [--key KEYSYM[,KEYSYM...]] [--gaps MIN-MAX] [--json]\n"
                    "Measures key-to-screen latency of each program on its own 800x600 Xvfb.\n"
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
        if (arg == "--json") {
            o.Json = true;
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
        PrintJson(*options, results);
    else
        PrintText(*options, results);
    return allOk ? 0 : 1;
}
