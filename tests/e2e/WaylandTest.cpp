#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Harness.h"
#include "Picture.h"

using namespace std::chrono_literals;

namespace {

// How the program is started under the compositor, and how it is ended.
enum class Start { DriverAskedFor, WaylandOnly };
enum class End { Sigterm, CompositorClose };
struct Way {
    Start How;
    End Ending;
};

class NativeWayland : public testing::TestWithParam<Way> {};
INSTANTIATE_TEST_SUITE_P(Ways, NativeWayland,
                         testing::Values(Way{Start::DriverAskedFor, End::Sigterm},
                                         Way{Start::WaylandOnly, End::Sigterm},
                                         Way{Start::WaylandOnly, End::CompositorClose}),
                         [](const auto& info) {
                             return std::string(info.param.How == Start::DriverAskedFor ? "DriverAskedFor"
                                                                                        : "WaylandOnly") +
                                    (info.param.Ending == End::Sigterm ? "Sigterm" : "CompositorClose");
                         });

// Under sway (headless, pixman), as a user's desktop would run it: the
// picture 4:3 between black bars, the app id "Project1", and the end with
// status 0.
TEST_P(NativeWayland, ShowsThePictureAndEndsWithStatusZero)
{
    e2e::WaylandCompositor sway(1280, 720);
    ASSERT_TRUE(sway.Ok()) << sway.Error();
    const std::string program = sway.ProgramCopy(PROJECT1_PATH);
    ASSERT_FALSE(program.empty());
    std::vector<std::string> argv = sway.AsUser();
    argv.push_back(program);
    // Wayland as the only display: no DISPLAY at all, nothing asked for.
    std::vector<std::string> env = sway.ClientEnvironment();
    if (GetParam().How == Start::DriverAskedFor)
        env.emplace_back("SDL_VIDEODRIVER=wayland");
    e2e::Child child(argv, env, true);

    e2e::ExpectedPictures expected;
    const auto first = expected.Frame(e2e::Pose{});
    double worst = 0;
    std::string where;
    std::vector<std::uint16_t> screen;
    const bool shown = e2e::WaitFor(15s, [&] {
        screen = sway.Screen();
        worst = e2e::WorstScaledBlock(screen, first, where);
        return worst < 3.0;
    });
    ASSERT_TRUE(shown) << "block " << where << " off by " << worst << "; screen kept as "
                       << (screen.empty() ? "nothing" : e2e::KeepForInspection("wayland", screen, 1280, 720))
                       << "; " << child.Stderr();
    EXPECT_EQ(e2e::BarPixels(screen), 0) << "the bars left and right are black; screen kept as "
                                         << e2e::KeepForInspection("wayland-bars", screen, 1280, 720);
    EXPECT_NE(sway.SwayMessage("-t get_tree").find("\"app_id\": \"Project1\""), std::string::npos);

    if (GetParam().Ending == End::Sigterm)
        child.Signal(SIGTERM);
    else
        sway.SwayMessage("kill");
    const auto status = child.Wait(5s);
    ASSERT_TRUE(status.has_value()) << "still running";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(child.Stderr(), "");
}

} // namespace

namespace {

// The ways to the screen, as SDL_RENDER_DRIVER names them.
class OnEachPresenter : public testing::TestWithParam<const char*> {
protected:
    // The program under sway with this presenter, and more environment.
    std::unique_ptr<e2e::Child> Start(e2e::WaylandCompositor& sway, std::vector<std::string> more = {})
    {
        const std::string program = sway.ProgramCopy(PROJECT1_PATH);
        if (program.empty())
            return nullptr;
        std::vector<std::string> argv = sway.AsUser();
        argv.push_back(program);
        std::vector<std::string> env = sway.ClientEnvironment();
        env.push_back(std::string("SDL_RENDER_DRIVER=") + GetParam());
        env.insert(env.end(), more.begin(), more.end());
        return std::make_unique<e2e::Child>(argv, env, true);
    }
    // What the program under sway said of its requests (WAYLAND_DEBUG=client)
    // over a run of that long, ended with SIGTERM; empty when it did not start.
    std::string DebugLog(e2e::WaylandCompositor& sway, std::chrono::milliseconds run)
    {
        auto child = Start(sway, {"WAYLAND_DEBUG=client"});
        if (!child)
            return {};
        std::string log;
        const auto until = std::chrono::steady_clock::now() + run;
        while (std::chrono::steady_clock::now() < until) {
            log += child->Stderr();
            std::this_thread::sleep_for(20ms);
        }
        child->Signal(SIGTERM);
        child->Wait(5s);
        return log + child->Stderr();
    }
};
INSTANTIATE_TEST_SUITE_P(Presenters, OnEachPresenter, testing::Values("software", "opengl", "opengles2"),
                         [](const auto& info) { return std::string(info.param); });

// Whether sway holds the program's window in full screen (not tiled: with no
// borders a tiled window would cover the output as well).
bool FullScreenInSway(e2e::WaylandCompositor& sway)
{
    const std::string tree = sway.SwayMessage("-t get_tree");
    const auto app = tree.find("\"app_id\": \"Project1\"");
    if (app == std::string::npos)
        return false;
    const auto mode = tree.rfind("\"fullscreen_mode\": ", app);
    return mode != std::string::npos && tree.compare(mode, 20, "\"fullscreen_mode\": 1") == 0;
}

// How many pixels of a width x height screen differ from the frame scaled
// by a whole number, nearest, into its centred 4:3 rectangle, the
// frame-rate text left out; bars not black count too.
long OffTheExactScale(const std::vector<std::uint16_t>& screen, int width, int height,
                      const std::vector<std::uint16_t>& frame)
{
    const int k = std::min(width / 800, height / 600);
    if (k < 1 || screen.size() != static_cast<std::size_t>(width) * height)
        return -1;
    const int left = (width - 800 * k) / 2, top = (height - 600 * k) / 2;
    long off = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int fx = (x - left) / k, fy = (y - top) / k;
            const bool inside = x >= left && y >= top && fx < 800 && fy < 600;
            if (inside && e2e::FpsArea.Contains(fx, fy))
                continue;
            const std::uint16_t want = inside ? frame[static_cast<std::size_t>(fy) * 800 + fx] : 0;
            off += screen[static_cast<std::size_t>(y) * width + x] != want;
        }
    return off;
}

// Full screen, whatever the presenter does to the window: the picture 4:3
// between black bars, the window sway's full screen.
TEST_P(OnEachPresenter, FullScreenBetweenBlackBars)
{
    e2e::WaylandCompositor sway(1280, 720);
    ASSERT_TRUE(sway.Ok()) << sway.Error();
    auto child = Start(sway);
    ASSERT_TRUE(child);
    e2e::ExpectedPictures expected;
    const auto first = expected.Frame(e2e::Pose{});
    double worst = 0;
    std::string where;
    std::vector<std::uint16_t> screen;
    const bool shown = e2e::WaitFor(20s, [&] {
        screen = sway.Screen();
        worst = e2e::WorstScaledBlock(screen, first, where);
        return worst < 3.0 && e2e::BarPixels(screen) == 0 && FullScreenInSway(sway);
    });
    EXPECT_TRUE(shown) << "block " << where << " off by " << worst << ", full screen "
                       << FullScreenInSway(sway) << "; screen kept as "
                       << (screen.empty() ? "nothing"
                                          : e2e::KeepForInspection(std::string("wayland-") + GetParam(),
                                                                   screen, 1280, 720))
                       << "; " << child->Stderr();
    child->Signal(SIGTERM);
    EXPECT_EQ(child->Wait(5s), std::optional<int>(0));
}

// At a desktop scale the picture is scaled from the output's real pixels:
// 2400x1800 at scale 2 (buffer scale) and 1.5 (a viewport) both show the
// frame in exact 3x3 blocks; and after a new resolution while it runs, at
// once and exactly again (scale 2: from 2400x1800 to 1600x1200; scale 1.5,
// whose logical size is whole only there, from 1200x900 to 2400x1800).
TEST_P(OnEachPresenter, ExactAtTheRealPixelsOfEveryScaleAndAfterAResolutionChange)
{
    e2e::ExpectedPictures expected;
    const auto first = expected.Frame(e2e::Pose{});
    struct Size {
        int Width, Height;
        bool Exact;
    };
    struct Case {
        const char* Scale;
        std::vector<Size> Sizes;
    };
    for (const Case& c : {Case{"2", {{2400, 1800, true}, {1600, 1200, true}}},
                          Case{"1.5", {{1200, 900, false}, {2400, 1800, true}}}}) {
        SCOPED_TRACE(std::string("scale ") + c.Scale);
        e2e::WaylandCompositor sway(c.Sizes[0].Width, c.Sizes[0].Height, c.Scale);
        ASSERT_TRUE(sway.Ok()) << sway.Error();
        auto child = Start(sway);
        ASSERT_TRUE(child);
        for (const Size& size : c.Sizes) {
            if (size.Width != sway.Width())
                sway.SetResolution(size.Width, size.Height);
            if (!size.Exact) {
                std::this_thread::sleep_for(1500ms); // showing at a scale of its own
                continue;
            }
            long off = -1;
            std::vector<std::uint16_t> screen;
            const bool exact = e2e::WaitFor(20s, [&] {
                screen = sway.Screen();
                off = OffTheExactScale(screen, size.Width, size.Height, first);
                return off == 0;
            });
            EXPECT_TRUE(exact) << size.Width << "x" << size.Height << ": " << off
                               << " pixels off; screen kept as "
                               << (screen.empty()
                                       ? "nothing"
                                       : e2e::KeepForInspection(std::string("wayland-exact-") + GetParam(),
                                                                screen, size.Width, size.Height))
                               << "; " << child->Stderr();
        }
        child->Signal(SIGTERM);
        EXPECT_EQ(child->Wait(5s), std::optional<int>(0));
    }
}

// A compositor that goes away is a failure, as a lost X server is: one line
// on standard error with the cause, and status 1.
TEST(NativeWaylandFaults, ACompositorThatGoesAwayEndsTheProgramWithStatusOne)
{
    e2e::WaylandCompositor sway(1280, 720);
    ASSERT_TRUE(sway.Ok()) << sway.Error();
    const std::string program = sway.ProgramCopy(PROJECT1_PATH);
    std::vector<std::string> argv = sway.AsUser();
    argv.push_back(program);
    e2e::Child child(argv, sway.ClientEnvironment(), true);
    e2e::ExpectedPictures expected;
    const auto first = expected.Frame(e2e::Pose{});
    std::string where;
    ASSERT_TRUE(e2e::WaitFor(15s, [&] { return e2e::WorstScaledBlock(sway.Screen(), first, where) < 3.0; }));
    sway.Kill();
    const auto status = child.Wait(10s);
    ASSERT_TRUE(status.has_value()) << "still running";
    EXPECT_EQ(*status, 1);
    const std::string said = child.Stderr();
    EXPECT_NE(said.find("Project1: the display connection was lost (cause: the Wayland connection failed"),
              std::string::npos)
        << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

// Where presents block (sway's frame callbacks), one commit per refresh: an
// outside view of the surface's commits (WAYLAND_DEBUG) over a few seconds,
// on the way the program takes by itself here. Lenient, as the machine is
// shared; the GPU presenter on a software GL costs nearly a whole period
// per present here, so its figures are the benchmark's (bench/sway).
class CommitsUnderSway : public OnEachPresenter {};
INSTANTIATE_TEST_SUITE_P(ChosenHere, CommitsUnderSway, testing::Values("software"),
                         [](const auto& info) { return std::string(info.param); });

TEST_P(CommitsUnderSway, ComeOncePerRefresh)
{
    // A machine busy with other work makes the compositor or the program
    // late now and then: a run that misses is tried again, up to three runs.
    std::string said;
    for (int run = 0; run < 3; ++run) {
        e2e::WaylandCompositor sway(1280, 720);
        ASSERT_TRUE(sway.Ok()) << sway.Error();
        const std::string log = DebugLog(sway, 5s);
        ASSERT_FALSE(log.empty());
        const std::vector<double> intervals = e2e::CommitIntervalsMs(log, 2000.0);
        // A start slowed down by a busy machine leaves too few commits to
        // judge: that run is tried again as well, with what the program said.
        if (intervals.size() <= 60u) {
            said += std::string(GetParam()) + ": only " + std::to_string(intervals.size()) +
                    " commit intervals; the program said:" + e2e::WithoutProtocol(log) + "\n";
            continue;
        }
        const auto missed =
            std::count_if(intervals.begin(), intervals.end(), [](double ms) { return ms > 25.0; });
        const auto doubled =
            std::count_if(intervals.begin(), intervals.end(), [](double ms) { return ms < 8.0; });
        const long n = static_cast<long>(intervals.size());
        said += std::string(GetParam()) + ": " + std::to_string(n) + " commit intervals, " +
                std::to_string(missed) + " over 25 ms, " + std::to_string(doubled) + " under 8 ms\n";
        if (missed * 20 <= n && doubled * 20 <= n) {
            std::printf("%s", said.c_str());
            return;
        }
    }
    ADD_FAILURE() << "too few commits, more than one refresh in 20 missed, or more than one picture a "
                     "refresh, in each run:\n"
                  << said;
}

// The CPU presenter's own buffers: at the output's real pixels, and after
// the first pictures only what changed is written and sent.
TEST_P(CommitsUnderSway, OnlyWhatChangedIsSentInBuffersAtTheRealPixels)
{
    e2e::WaylandCompositor sway(2400, 1800, "2");
    ASSERT_TRUE(sway.Ok()) << sway.Error();
    const std::string log = DebugLog(sway, 4s);
    ASSERT_FALSE(log.empty());
    const e2e::AttachedDamage damage = e2e::AttachedDamageShares(log, 2400, 1800, 2000.0);
    ASSERT_FALSE(damage.BufferSizes.empty()) << "no shared-memory buffer";
    for (const std::string& size : damage.BufferSizes)
        EXPECT_EQ(size, "2400x1800");
    ASSERT_GT(damage.Shares.size(), 30u) << "too few pictures";
    const auto large =
        std::count_if(damage.Shares.begin(), damage.Shares.end(), [](double share) { return share > 0.05; });
    EXPECT_LE(large * 10, static_cast<long>(damage.Shares.size()))
        << large << " of " << damage.Shares.size() << " pictures sent more than a twentieth of the screen";
    // This compositor answers no presentation feedback: after a few asked
    // for in vain, no more is asked (it would pile up, one per picture).
    std::size_t asked = 0;
    for (std::size_t at = log.find(".feedback(wl_surface@"); at != std::string::npos;
         at = log.find(".feedback(wl_surface@", at + 1))
        ++asked;
    EXPECT_LE(asked, 32u) << "presentation feedback asked for " << asked << " times";
}

#ifdef PROJECT1_WAYLAND_LATENCY
// The median key to screen of a line of project1_wayland_latency's figures.
std::optional<double> MedianOf(const std::string& line)
{
    const auto at = line.find("median ");
    if (at == std::string::npos)
        return std::nullopt;
    return std::stod(line.substr(at + 7));
}
#endif

// Key to screen on our own buffers at 800x600 (each press right after a
// frame, the worst phase), at the start and after the focus went to another
// window for two seconds and came back: the same median within 3 ms. (Were
// the frame callbacks' timing given up over the pause, every picture would
// wait for the callback before it again: a whole refresh later.)
TEST(NativeWaylandKeys, KeyToScreenIsTheSameAfterTheFocusWasAwayForTwoSeconds)
{
#ifndef PROJECT1_WAYLAND_LATENCY
    GTEST_SKIP() << "the Wayland key-to-screen measurement is not built here";
#else
    e2e::WaylandCompositor sway(800, 600);
    ASSERT_TRUE(sway.Ok()) << sway.Error();
    const std::string program = sway.ProgramCopy(PROJECT1_PATH);
    const std::string keys = sway.ProgramCopy(PROJECT1_WAYLAND_LATENCY);
    ASSERT_FALSE(program.empty());
    ASSERT_FALSE(keys.empty());
    // The keyboard first (SDL 2.26 must find a keymap when it binds its
    // keyboard), its figures on standard error; the program half a second later.
    std::vector<std::string> argv = sway.AsUser();
    argv.insert(argv.end(), {"/bin/sh", "-c", "exec '" + keys + "' 2000 latency 15 2600 15 1>&2"});
    e2e::Child presses(argv, sway.ClientEnvironment(), true);
    std::this_thread::sleep_for(500ms);
    std::vector<std::string> run = sway.AsUser();
    run.push_back(program);
    e2e::Child child(run, sway.ClientEnvironment(), true);

    std::string said;
    const auto lines = [&] {
        said += presses.Stderr();
        return said;
    };
    ASSERT_TRUE(e2e::WaitFor(40s, [&] { return lines().find("pause\n") != std::string::npos; }))
        << said << child.Stderr();
    // Another window takes the focus for two seconds: the program's second
    // copy on a workspace of its own. Then back.
    sway.SwayMessage("workspace 2");
    e2e::Child other(run, sway.ClientEnvironment(), true);
    std::this_thread::sleep_for(2s);
    sway.SwayMessage("workspace 1");
    ASSERT_TRUE(e2e::WaitFor(40s,
                             [&] {
                                 const std::string all = lines();
                                 return all.find("presses", all.find("pause\n")) != std::string::npos;
                             }))
        << said << child.Stderr();
    const std::string first = said.substr(0, said.find("pause\n"));
    const std::string second = said.substr(said.find("pause\n"));
    const std::optional<double> atStart = MedianOf(first), afterwards = MedianOf(second);
    ASSERT_TRUE(atStart && afterwards) << said;
    std::printf("key to screen at 800x600, median: %.1f ms at the start, %.1f ms after the focus was away\n",
                *atStart, *afterwards);
    EXPECT_NEAR(*afterwards, *atStart, 3.0) << said;
    other.Signal(SIGTERM);
    child.Signal(SIGTERM);
    EXPECT_EQ(child.Wait(5s), std::optional<int>(0)) << child.Stderr();
    other.Wait(5s);
    presses.Wait(5s);
#endif
}

} // namespace
