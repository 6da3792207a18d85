/*
 * Runs a headless sway compositor for end-to-end tests and reads back its screen and a client's
 * protocol trace. When the tests run as root, sway and its clients run as a system user, created
 * if it does not exist yet. The constructor makes a private runtime folder owned by whichever user
 * sway runs as, writes a configuration for one headless output, starts sway, and waits for its
 * Wayland and IPC sockets; error_ records the first failure. Run, and through it Screen and
 * SwayMessage, executes a command in that client environment as that user. The free functions
 * parse protocol traces for commit timing, damage and buffer sizes.
 */
#include "Harness.h"

#include <dirent.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace e2e {

namespace {
// The account that sway and the programs run as whenever the tests run as root.
constexpr const char* TestUser = "project1-test";

bool IsSocket(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// Returns the last matching socket that readdir yields; readdir order is unspecified, so with
// several matches the winner is not fixed. Returns an empty string if nothing matches or the
// folder cannot be opened. An empty suffix matches any name.
std::string FindInDir(const std::string& dir, const std::string& prefix, const std::string& suffix)
{
    std::string found;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.rfind(prefix, 0) == 0 && name.size() >= suffix.size() &&
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
                IsSocket(dir + "/" + name))
                found = name;
        }
        closedir(d);
    }
    return found;
}
} // namespace

WaylandCompositor::WaylandCompositor(int width, int height, const std::string& scale)
    : width_(width), height_(height)
{
    using namespace std::chrono_literals;
    uid_ = getuid();
    gid_ = getgid();
    if (geteuid() == 0) {
        if (!getpwnam(TestUser)) {
            const std::string add =
                std::string("useradd --system --no-create-home --shell /usr/sbin/nologin ") + TestUser +
                " >/dev/null 2>&1";
            // A failed useradd counts only if the user still does not exist afterwards, so a user
            // that appeared anyway is accepted.
            if (std::system(add.c_str()) != 0 && !getpwnam(TestUser)) {
                error_ = "cannot make the user " + std::string(TestUser);
                return;
            }
        }
        const passwd* user = getpwnam(TestUser);
        uid_ = user->pw_uid;
        gid_ = user->pw_gid;
    }
    // mkdtemp rewrites the XXXXXX in this array, so dir then holds the folder's real name.
    char dir[] = "/tmp/project1-wayland-XXXXXX";
    if (!mkdtemp(dir)) {
        error_ = "cannot make a runtime folder";
        return;
    }
    runtime_ = dir;
    // The folder is owned by the user sway runs as and closed to everyone else, since sway writes
    // its sockets here.
    if (chown(dir, uid_, gid_) != 0 || chmod(dir, 0700) != 0) {
        error_ = "cannot hand the runtime folder over";
        return;
    }
    const std::string config = runtime_ + "/sway.config";
    {
        std::ofstream out(config);
        out << "output HEADLESS-1 resolution " << width << "x" << height << " scale " << scale << "\n"
            << "xwayland disable\n"
            << "default_border none\n";
    }
    if (chown(config.c_str(), uid_, gid_) != 0) {
        error_ = "cannot hand the configuration over";
        return;
    }
    std::vector<std::string> argv = AsUser();
    for (const char* a : {"/usr/bin/sway", "-c"})
        argv.emplace_back(a);
    argv.push_back(config);
    // The child sees only these variables; the headless backend with the pixman renderer needs no
    // display hardware or GPU.
    sway_ = std::make_unique<Child>(
        argv,
        std::vector<std::string>{"XDG_RUNTIME_DIR=" + runtime_, "HOME=" + runtime_, "PATH=/usr/bin:/bin",
                                 "WLR_BACKENDS=headless", "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1"},
        true);
    std::string socket;
    // Both sockets are needed: the Wayland one for clients, and the IPC one for Run's SWAYSOCK.
    // The loop can give up without either, which the check below catches for the Wayland socket.
    WaitFor(10s, [&] {
        socket = FindInDir(runtime_, "wayland-", "");
        return !socket.empty() && !FindInDir(runtime_, "sway-ipc.", ".sock").empty();
    });
    if (socket.empty() || sway_->Wait(0ms)) {
        error_ = "sway did not start: " + sway_->Stderr();
        return;
    }
    socket_ = socket;
}

WaylandCompositor::~WaylandCompositor()
{
    // Sway gets up to five seconds to exit on SIGTERM before the folder is deleted, along with its
    // configuration, sockets and program copies.
    if (sway_) {
        sway_->Signal(SIGTERM);
        sway_->Wait(std::chrono::seconds(5));
    }
    if (!runtime_.empty())
        std::system(("rm -rf '" + runtime_ + "'").c_str());
}

std::vector<std::string> WaylandCompositor::ClientEnvironment() const
{
    return {"XDG_RUNTIME_DIR=" + runtime_, "WAYLAND_DISPLAY=" + socket_, "HOME=" + runtime_,
            "PATH=/usr/bin:/bin"};
}

// The command prefix: plain env when not root, which changes nothing, or setpriv switching to the
// stored uid and gid with supplementary groups cleared.
std::vector<std::string> WaylandCompositor::AsUser() const
{
    if (geteuid() != 0)
        return {"/usr/bin/env"};
    return {"/usr/bin/setpriv", "--reuid=" + std::to_string(uid_), "--regid=" + std::to_string(gid_),
            "--clear-groups", "--"};
}

// Copies the binary into the runtime folder and gives it to the user; returns an empty string on
// any failure. With no slash in the path, rfind gives npos, and npos + 1 wraps to 0, so the whole
// path is used as the name.
std::string WaylandCompositor::ProgramCopy(const std::string& program)
{
    const std::string copy = runtime_ + "/" + program.substr(program.rfind('/') + 1);
    if (std::system(("cp '" + program + "' '" + copy + "'").c_str()) != 0 ||
        chown(copy.c_str(), uid_, gid_) != 0)
        return {};
    return copy;
}

// env -i empties the environment, so the command sees only the client variables plus SWAYSOCK,
// then the AsUser prefix. Stderr is discarded, and all of stdout is returned, empty if popen
// fails.
std::string WaylandCompositor::Run(const std::string& command)
{
    std::string line = "env -i";
    for (const std::string& e : ClientEnvironment())
        line += " '" + e + "'";
    const std::string sock = FindInDir(runtime_, "sway-ipc.", ".sock");
    line += " 'SWAYSOCK=" + runtime_ + "/" + sock + "'";
    for (const std::string& a : AsUser())
        line += " '" + a + "'";
    line += " " + command + " 2>/dev/null";
    std::string out;
    if (FILE* pipe = popen(line.c_str(), "r")) {
        char buf[65536];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
            out.append(buf, n);
        pclose(pipe);
    }
    return out;
}

std::vector<std::uint16_t> WaylandCompositor::Screen()
{
    const std::string ppm = Run("/usr/bin/grim -t ppm -");
    // P6, width, height, 255, then RGB bytes.
    std::istringstream in(ppm);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    // Skips the single whitespace byte after the maximum value, so tellg points at the first pixel
    // byte.
    in.get();
    std::vector<std::uint16_t> out;
    // An image whose size differs from width_ and height_, as right after SetResolution before
    // sway applies it, gives an empty vector, as does truncated data.
    if (magic != "P6" || w != width_ || h != height_ || max != 255)
        return out;
    const std::size_t start = static_cast<std::size_t>(in.tellg());
    if (ppm.size() < start + static_cast<std::size_t>(w) * h * 3)
        return out;
    out.resize(static_cast<std::size_t>(w) * h);
    const auto* rgb = reinterpret_cast<const unsigned char*>(ppm.data() + start);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const unsigned r = rgb[3 * i], g = rgb[3 * i + 1], b = rgb[3 * i + 2];
        // Converts to RGB565 by dropping the low bits: white 255,255,255 becomes 31<<11 | 63<<5 |
        // 31 = 0xFFFF.
        out[i] = static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    }
    return out;
}

std::string WaylandCompositor::SwayMessage(const std::string& arguments)
{
    return Run("/usr/bin/swaymsg " + arguments);
}

void WaylandCompositor::SetResolution(int width, int height)
{
    // The size is recorded at once without waiting for sway, so Screen returns empty vectors until
    // captures match it.
    SwayMessage("output HEADLESS-1 resolution " + std::to_string(width) + "x" + std::to_string(height));
    width_ = width;
    height_ = height;
}

void WaylandCompositor::Kill()
{
    if (sway_)
        sway_->Signal(SIGKILL);
}

// Collects commit times per surface, picks the surface with the most commits, and returns the gaps
// between its successive commits. A gap is kept only if its earlier commit is at least skipMs
// after that surface's first commit. Example with skipMs 10 and commits at 0, 10, 27, 43: the gaps
// 17 and 16 are kept, and the first gap, 10, is not.
std::vector<double> CommitIntervalsMs(const std::string& log, double skipMs)
{
    // "[  2571228.966]  -> wl_surface@28.commit()"
    std::map<std::string, std::vector<double>> commits;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        const auto at = line.find("-> wl_surface@");
        const auto commit = line.find(".commit()");
        if (line.empty() || line[0] != '[' || at == std::string::npos || commit == std::string::npos)
            continue;
        // The +3 skips "-> ", so the key is e.g. "wl_surface@28".
        const std::string surface = line.substr(at + 3, commit - at - 3);
        commits[surface].push_back(std::atof(line.c_str() + 1));
    }
    const std::vector<double>* busiest = nullptr;
    for (const auto& [surface, times] : commits)
        if (!busiest || times.size() > busiest->size())
            busiest = &times;
    std::vector<double> intervals;
    if (!busiest)
        return intervals;
    for (std::size_t i = 1; i < busiest->size(); ++i)
        if ((*busiest)[i - 1] - busiest->front() >= skipMs)
            intervals.push_back((*busiest)[i] - (*busiest)[i - 1]);
    return intervals;
}

AttachedDamage AttachedDamageShares(const std::string& log, int width, int height, double skipMs)
{
    // "[1440073.561]  -> wl_surface@28.attach(wl_buffer@43, 0, 0)", then
    // "-> wl_surface@28.damage_buffer(601, 336, 78, 48)" ... "-> wl_surface@28.commit()";
    // "-> wl_shm_pool@44.create_buffer(new id wl_buffer@40, 0, 1280, 720, 5120, 1)".
    AttachedDamage result;
    std::istringstream in(log);
    std::string line;
    double first = -1, area = 0;
    bool attached = false;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] != '[')
            continue;
        const double at = std::atof(line.c_str() + 1);
        // "0, 1280, 720, ..." after the new id: the offset is skipped and "1280x720" is recorded.
        if (const auto c = line.find(".create_buffer(new id wl_buffer@"); c != std::string::npos) {
            int w = 0, h = 0;
            const auto comma = line.find(", ", c);
            if (comma != std::string::npos && std::sscanf(line.c_str() + comma, ", %*d, %d, %d", &w, &h) == 2)
                result.BufferSizes.push_back(std::to_string(w) + "x" + std::to_string(h));
        } else if (line.find("-> wl_surface@") == std::string::npos) {
            continue;
        } else if (line.find(".attach(wl_buffer@") != std::string::npos) {
            // An attach starts a new frame with no damage; damage lines outside an attach..commit
            // span are ignored.
            attached = true;
            area = 0;
        } else if (const auto d = line.find(".damage_buffer("); d != std::string::npos && attached) {
            int x = 0, y = 0, w = 0, h = 0;
            if (std::sscanf(line.c_str() + d, ".damage_buffer(%d, %d, %d, %d)", &x, &y, &w, &h) == 4)
                area += static_cast<double>(w) * h;
        } else if (line.find(".damage(") != std::string::npos && attached) {
            // Damage in the surface's coordinates, as a GL swap sends it: taken as all of it.
            area += static_cast<double>(width) * height;
        } else if (line.find(".commit()") != std::string::npos && attached) {
            attached = false;
            // Frames committed within skipMs of the first committed frame produce no share.
            if (first < 0)
                first = at;
            if (at - first >= skipMs)
                result.Shares.push_back(area / (static_cast<double>(width) * height));
        }
    }
    return result;
}

std::string WithoutProtocol(const std::string& log)
{
    std::istringstream in(log);
    std::string line, said;
    // Keeps up to 20 lines that do not start with '[', each preceded by a space.
    for (int kept = 0; kept < 20 && std::getline(in, line);)
        if (!line.empty() && line[0] != '[') {
            said += " " + line;
            ++kept;
        }
    return said;
}

std::unique_ptr<Child> StartProgram(XServer& server) { return StartOnServer(server, PROJECT1_PATH); }

} // namespace e2e
