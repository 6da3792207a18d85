#pragma once
// The end-to-end tests' view of a run: the shared X server, window manager
// and child process pieces, and the program under test started on a server.
// Every test under tests/e2e builds its run from these.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/xsession/XSession.h"

namespace e2e {

// sway on its headless backend with the pixman renderer (no GPU, no seat):
// a real Wayland compositor with one output of the given size and no
// Xwayland. sway will not run as root, so as root it runs as an unprivileged
// user made for the tests, with its own XDG_RUNTIME_DIR (mode 700); the
// program and grim run as that user too. Ended with the object.
class WaylandCompositor {
public:
    // An output of width x height real pixels at that desktop scale ("1",
    // "2", "1.5").
    WaylandCompositor(int width, int height, const std::string& scale = "1");
    ~WaylandCompositor();
    WaylandCompositor(const WaylandCompositor&) = delete;
    WaylandCompositor& operator=(const WaylandCompositor&) = delete;
    bool Ok() const { return !socket_.empty(); }
    // Why it is not Ok.
    const std::string& Error() const { return error_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The environment a client of this compositor needs.
    std::vector<std::string> ClientEnvironment() const;
    // The argv prefix that runs a command as the compositor's user.
    std::vector<std::string> AsUser() const;
    // A copy of the program where that user may run it (the build may lie
    // where it may not), under its own name.
    std::string ProgramCopy(const std::string& program);
    // The whole output, each pixel reduced to RGB565 (grim); empty on failure.
    std::vector<std::uint16_t> Screen();
    // What swaymsg says, run with those arguments ("-t get_tree", "kill").
    std::string SwayMessage(const std::string& arguments);
    // The output takes another size while clients run; Screen() follows.
    void SetResolution(int width, int height);
    // Kills the compositor outright, as a crash would.
    void Kill();

private:
    std::string Run(const std::string& command);
    int width_, height_;
    unsigned uid_ = 0, gid_ = 0;
    std::string runtime_;
    std::string socket_;
    std::string error_;
    std::unique_ptr<Child> sway_;
};

// The intervals, in milliseconds, between the commits of the surface that
// committed most, read from a client's WAYLAND_DEBUG=client log, leaving out
// the first skipMs after its first commit (the start).
std::vector<double> CommitIntervalsMs(const std::string& log, double skipMs);

// From the same log: for each commit that attaches a buffer, after the first
// skipMs, the share of a width x height buffer its damage_buffer requests
// cover (overlaps counted twice; damage in surface coordinates counts as the
// whole buffer). Damage sent outside an attach (SDL's own)
// is left out. Also the sizes of the shared-memory buffers made, "WxH".
struct AttachedDamage {
    std::vector<double> Shares;
    std::vector<std::string> BufferSizes;
};
AttachedDamage AttachedDamageShares(const std::string& log, int width, int height, double skipMs);

// The lines of such a log that are not protocol messages (what the program
// itself wrote), each after a space, at most the first 20.
std::string WithoutProtocol(const std::string& log);

// The real program on server, through SDL's X11 driver.
std::unique_ptr<Child> StartProgram(XServer& server);

} // namespace e2e
