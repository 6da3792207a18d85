#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <thread>

#include "Harness.h"
#include "Picture.h"

using namespace std::chrono_literals;

namespace {

// No DISPLAY, no WAYLAND_DISPLAY, no XDG_RUNTIME_DIR, as on a machine
// without a screen: the program's own line is all that standard error gets
// (the Wayland client library would say first that XDG_RUNTIME_DIR is not set).
TEST(StartAndEnd, WithoutADisplayServerItSaysSoAndExitsWithStatusOne)
{
    const auto start = std::chrono::steady_clock::now();
    e2e::Child program({PROJECT1_PATH}, {"PATH=/usr/bin:/bin", "HOME=/tmp"}, true);
    const auto status = program.Wait(5s);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(program.Stderr(), "Project1: no display server found (is DISPLAY or WAYLAND_DISPLAY set?)\n");
}

TEST(StartAndEnd, OnTheDummyDriverItRunsUntilTheCloseRequest)
{
    for (const int sig : {SIGTERM, SIGINT}) {
        e2e::Child program({PROJECT1_PATH}, {"SDL_VIDEODRIVER=dummy"});
        std::this_thread::sleep_for(700ms);
        ASSERT_FALSE(program.Wait(0ms).has_value()) << program.Stderr();
        program.Signal(sig);
        const auto status = program.Wait(5s);
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, 0);
        EXPECT_EQ(program.Stderr(), "");
    }
}

// Task bars and window lists show the program by its own name, never by
// the form's caption.
TEST(StartAndEnd, TheDesktopKnowsTheWindowAsProject1)
{
    e2e::XServer server(800, 600);
    ASSERT_TRUE(server.Ok());
    auto program = e2e::StartProgram(server);
    unsigned long window = 0;
    ASSERT_TRUE(e2e::WaitFor(10s, [&] { return (window = server.WindowOf(program->Pid())) != 0; }))
        << program->Stderr();
    EXPECT_EQ(server.TextProperty(window, "WM_NAME"), "Project1");
    EXPECT_EQ(server.TextProperty(window, "_NET_WM_NAME"), "Project1");
    EXPECT_EQ(server.WindowClass(window), "Project1/Project1");
    program->Signal(SIGTERM);
    EXPECT_EQ(program->Wait(5s), 0);
}

// Alt+F4 is the one way a user ends the program: without a window manager
// the program sees the keys itself, with one the manager sends the close.
class AltF4 : public testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(WindowManager, AltF4, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Openbox" : "None"; });

TEST_P(AltF4, EndsTheProgramWithStatusZero)
{
    e2e::XServer server(800, 600);
    ASSERT_TRUE(server.Ok());
    std::unique_ptr<e2e::WindowManager> wm;
    if (GetParam()) {
        wm = std::make_unique<e2e::WindowManager>(server);
        ASSERT_TRUE(wm->Ok());
    }
    e2e::ExpectedPictures expected;
    const auto first = expected.Frame(e2e::Pose{});
    auto program = e2e::StartProgram(server);
    ASSERT_TRUE(e2e::WaitFor(10s, [&] {
        return e2e::Differences(server.Screen(), first, e2e::LogicalWidth, {e2e::FpsArea}) == 0;
    })) << program->Stderr();
    if (GetParam()) {
        ASSERT_TRUE(e2e::WaitFor(10s, [&] {
            const unsigned long window = server.WindowOf(program->Pid());
            return window != 0 && server.FocusWindow() == window;
        })) << "the program's window never gets the focus";
    }

    server.KeyDown("Alt_L");
    server.Tap("F4");
    server.KeyUp("Alt_L");
    const auto status = program->Wait(5s);
    ASSERT_TRUE(status.has_value()) << "still running after Alt+F4";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(program->Stderr(), "");
}

} // namespace
