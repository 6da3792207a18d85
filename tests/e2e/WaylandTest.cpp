#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>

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
