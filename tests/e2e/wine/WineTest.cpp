// The Windows program under Wine on Xvfb, 800x600: the same start picture as
// on Linux, the same pace, the Up key drives the tank, Alt+F4 ends it with
// status 0, and its window is titled "Project1". Built by the Linux build (it reads the screen
// through X); the Windows build's CTest runs it (label wine) with
// PROJECT1_WINDOWS_EXE naming the program and WINEPREFIX its prefix.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <optional>
#include <cstdlib>
#include <string>

#include "Picture.h"
#include "tests/xsession/XSession.h"

using namespace std::chrono_literals;

namespace {

std::string WindowsProgram()
{
    const char* path = std::getenv("PROJECT1_WINDOWS_EXE");
    return path ? path : "";
}

// wine Project1.exe on server. Wine starts slowly the first time in a prefix.
std::unique_ptr<e2e::Child> StartUnderWine(e2e::XServer& server)
{
    return std::make_unique<e2e::Child>(
        std::vector<std::string>{"/usr/bin/wine", WindowsProgram()},
        std::vector<std::string>{"DISPLAY=" + server.Name(), "WINEDEBUG=-all"});
}

TEST(UnderWine, StartsWithTheStartPictureDrivesOnUpAndEndsOnAltF4)
{
    ASSERT_FALSE(WindowsProgram().empty()) << "PROJECT1_WINDOWS_EXE names no program";
    ASSERT_NE(std::getenv("WINEPREFIX"), nullptr) << "the test's own Wine prefix is not set";
    e2e::XServer server(800, 600);
    ASSERT_TRUE(server.Ok());
    e2e::ExpectedPictures expected;
    const auto first = expected.Frame(e2e::Pose{});
    auto program = StartUnderWine(server);

    // Exactly the Linux program's first picture, the frame rate aside.
    const bool shown = e2e::WaitFor(60s, [&] {
        return e2e::Differences(server.Screen(), first, e2e::LogicalWidth, {e2e::FpsArea}) == 0;
    });
    if (!shown)
        ADD_FAILURE() << "the start picture never shows; the screen is kept at "
                      << e2e::KeepForInspection("wine_start", server.Screen(), 800, 600) << "\n"
                      << program->Stderr();
    ASSERT_TRUE(shown);

    // Paced as on Linux: Xvfb gives no refresh rate, so 60 frames a second
    // at most (a busy machine may drop some).
    std::vector<std::vector<std::uint16_t>> fpsFrames;
    for (int n = 0; n <= 240; ++n)
        fpsFrames.push_back(expected.Frame(e2e::Pose{}, n));
    std::optional<int> fps;
    ASSERT_TRUE(e2e::WaitFor(10s, [&] {
        const auto screen = server.Screen();
        for (int n = 1; n <= 240; ++n)
            if (e2e::DifferencesIn(screen, fpsFrames[static_cast<std::size_t>(n)], 800, e2e::FpsArea) == 0)
                fps = n;
        return fps.has_value();
    })) << "no frame-rate reading";
    EXPECT_LE(*fps, 61);
    EXPECT_GE(*fps, 40);

    // The desktop knows the window by the program file's name.
    unsigned long window = 0;
    ASSERT_TRUE(e2e::WaitFor(10s, [&] { return (window = server.WindowOf(program->Pid())) != 0; }));
    EXPECT_EQ(server.TextProperty(window, "WM_NAME"), "Project1");
    EXPECT_EQ(server.TextProperty(window, "_NET_WM_NAME"), "Project1");

    // Holding Up drives the tank up the screen, and nothing else moves.
    server.KeyDown("Up");
    const bool moved = e2e::WaitFor(10s, [&] {
        return e2e::DifferencesIn(server.Screen(), first, e2e::LogicalWidth, {380, 250, 421, 277}) > 0;
    });
    server.KeyUp("Up");
    ASSERT_TRUE(moved) << "holding Up changed nothing";
    const auto screen = e2e::SettledScreen(server);
    ASSERT_FALSE(screen.empty()) << "the picture does not settle after Up is let go";
    const auto box = e2e::DifferenceBox(screen, expected.Back(), 800, {e2e::FpsArea, e2e::HeadingArea});
    ASSERT_TRUE(box);
    EXPECT_LT(box->Top, 278);
    EXPECT_GE(box->Left, 380);
    EXPECT_LE(box->Right, 421);
    const auto pose = e2e::FindPose(expected, screen, 200, e2e::AfterForwardSteps);
    EXPECT_TRUE(pose.has_value()) << "the screen is no pose of driving straight forward: "
                                  << e2e::KeepForInspection("wine_forward", screen, 800, 600);

    server.KeyDown("Alt_L");
    server.Tap("F4");
    server.KeyUp("Alt_L");
    const auto status = program->Wait(10s);
    ASSERT_TRUE(status.has_value()) << "still running after Alt+F4";
    EXPECT_EQ(*status, 0) << program->Stderr();
}

} // namespace
