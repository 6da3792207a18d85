#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "Harness.h"
#include "Picture.h"

using namespace std::chrono_literals;

namespace {

using e2e::Box;

// Where the first frame's t1 lands: its 41x46 box, and the part of it that is
// not the key colour.
constexpr Box TankBox{380, 277, 421, 323};
constexpr Box TankInk{383, 278, 418, 320};

// The screen shows the frame of pose, the frame-rate text aside.
bool Shows(e2e::XServer& server, e2e::ExpectedPictures& expected, const e2e::Pose& pose,
           std::vector<std::uint16_t>& screen)
{
    const auto frame = expected.Frame(pose);
    return e2e::WaitFor(10s, [&] {
        screen = server.Screen();
        return e2e::Differences(screen, frame, e2e::LogicalWidth, {e2e::FpsArea}) == 0;
    });
}

TEST(Display, At800x600TheScreenShowsTheFirstFrame)
{
    e2e::XServer server(800, 600);
    ASSERT_TRUE(server.Ok());
    e2e::ExpectedPictures expected;
    auto program = e2e::StartProgram(server);
    std::vector<std::uint16_t> screen;
    ASSERT_TRUE(Shows(server, expected, e2e::Pose{}, screen))
        << "screen kept as " << e2e::KeepForInspection("first-frame-screen", screen, 800, 600) << "; "
        << program->Stderr();

    const auto& back = expected.Back();
    // The field everywhere but under the tank and the status texts.
    EXPECT_EQ(e2e::Differences(screen, back, 800, {TankBox, e2e::FpsArea, e2e::HeadingArea}), 0);

    // The tank box: t1 copied onto the field, its white left out.
    int w = 0, h = 0;
    std::uint16_t key = 0;
    const auto& t1 = expected.Image("t1", w, h, key);
    ASSERT_EQ(w, TankBox.Right - TankBox.Left);
    ASSERT_EQ(h, TankBox.Bottom - TankBox.Top);
    long wrong = 0;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const int x = TankBox.Left + i, y = TankBox.Top + j;
            const std::uint16_t source = t1[static_cast<std::size_t>(j) * w + i];
            const std::uint16_t want = source == key ? back[static_cast<std::size_t>(y) * 800 + x] : source;
            wrong += screen[static_cast<std::size_t>(y) * 800 + x] != want;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(e2e::DifferenceBox(screen, back, 800, {e2e::FpsArea, e2e::HeadingArea}), TankInk);

    // The status line: nothing but white on the field, "0" at (250, 570) and
    // "fps:<n>" at (50, 570) for some measured n.
    for (const Box& area : {e2e::FpsArea, e2e::HeadingArea}) {
        for (int y = area.Top; y < area.Bottom; ++y)
            for (int x = area.Left; x < area.Right; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * 800 + x;
                if (screen[i] != back[i]) {
                    ASSERT_EQ(screen[i], 0xFFFF) << "at " << x << "," << y;
                }
            }
    }
    EXPECT_GT(e2e::DifferencesIn(screen, back, 800, e2e::HeadingArea), 0);
    bool fpsText = false;
    for (int fps = 0; fps <= 240 && !fpsText; ++fps)
        fpsText = e2e::Differences(screen, expected.Frame(e2e::Pose{}, fps), 800) == 0;
    EXPECT_TRUE(fpsText) << "no fps:<n> text matches; screen kept as "
                         << e2e::KeepForInspection("first-frame-fps", screen, 800, 600);

    // The screenshot of the documentation, made only when asked for.
    // It waits for the first measured frame rate, so as not to show "fps:0".
    if (const char* docs = std::getenv("PROJECT1_WRITE_DOCS"); docs && std::string(docs) == "1") {
        const auto unmeasured = expected.Frame(e2e::Pose{}, 0);
        ASSERT_TRUE(e2e::WaitFor(10s, [&] {
            screen = server.Screen();
            return e2e::Differences(screen, expected.Frame(e2e::Pose{}), 800, {e2e::FpsArea}) == 0 &&
                   e2e::DifferencesIn(screen, unmeasured, 800, e2e::FpsArea) > 0;
        }));
        const std::string ppm = e2e::KeepForInspection("screenshot", screen, 800, 600);
        const std::string command =
            "convert '" + ppm + "' -strip '" + std::string(PROJECT1_DOCS) + "/screenshot.png'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }
}

// The frame-rate reading on a screen showing the start pose, if it is one
// of those drawn in fpsFrames (index = the reading).
std::optional<int> ReadFps(const std::vector<std::uint16_t>& screen,
                           const std::vector<std::vector<std::uint16_t>>& fpsFrames)
{
    for (std::size_t n = 0; n < fpsFrames.size(); ++n)
        if (e2e::DifferencesIn(screen, fpsFrames[n], 800, e2e::FpsArea) == 0)
            return static_cast<int>(n);
    return std::nullopt;
}

// The first measurement counts from the moment the program came to the front,
// so it reads what the later ones read, not less for the start-up time. A busy
// machine can drop frames in any one second, so a run that disagrees is tried
// again: counting the start-up would make every run read low.
TEST(Display, TheFirstFrameRateReadingIsTheSteadyOne)
{
    e2e::ExpectedPictures expected;
    std::vector<std::vector<std::uint16_t>> fpsFrames;
    for (int n = 0; n <= 120; ++n)
        fpsFrames.push_back(expected.Frame(e2e::Pose{}, n));

    std::string runs;
    for (int attempt = 0; attempt < 3; ++attempt) {
        e2e::XServer server(800, 600);
        ASSERT_TRUE(server.Ok());
        e2e::WindowManager wm(server);
        ASSERT_TRUE(wm.Ok());
        auto program = e2e::StartProgram(server);

        // The first non-zero reading, then what it reads three seconds on.
        std::optional<int> first, steady;
        std::vector<std::uint16_t> screen;
        const auto read = [&] {
            if (const unsigned long window = server.WindowOf(program->Pid());
                window != 0 && server.FocusWindow() != window)
                server.Activate(window); // as a user would, if the window manager did not
            screen = server.Screen();
            return ReadFps(screen, fpsFrames);
        };
        ASSERT_TRUE(e2e::WaitFor(15s,
                                 [&] {
                                     const auto fps = read();
                                     if (fps && *fps != 0)
                                         first = fps;
                                     return first.has_value();
                                 }))
            << "no frame-rate reading; screen kept as "
            << e2e::KeepForInspection("fps-first", screen, 800, 600) << "; " << program->Stderr();
        const auto until = std::chrono::steady_clock::now() + 3s;
        while (std::chrono::steady_clock::now() < until)
            if (const auto fps = read())
                steady = fps;
        ASSERT_TRUE(steady);
        runs += " " + std::to_string(*first) + "/" + std::to_string(*steady);
        if (std::abs(*first - *steady) <= 1)
            return;
    }
    ADD_FAILURE() << "first/steady readings of each run:" << runs;
}

TEST(Display, OnA1280x720ScreenThePictureStands4to3BetweenBlackBars)
{
    e2e::XServer server(1280, 720);
    ASSERT_TRUE(server.Ok());
    e2e::WindowManager wm(server);
    ASSERT_TRUE(wm.Ok());
    e2e::ExpectedPictures expected;
    const auto first = expected.Frame(e2e::Pose{});
    auto program = e2e::StartProgram(server);

    // 800x600 at 1.2: 960x720 from x = 160.
    constexpr int Left = 160, Right = 1120;
    double worst = 0;
    std::string where;
    std::vector<std::uint16_t> screen;
    const bool shown = e2e::WaitFor(10s, [&] {
        // A window manager may leave a new full-screen window without the
        // focus (the program then waits, inactive, as it should): give it the
        // focus as a user would, by activating it.
        const unsigned long window = server.WindowOf(program->Pid());
        if (window != 0 && server.FocusWindow() != window)
            server.Activate(window);
        screen = server.Screen();
        worst = e2e::WorstScaledBlock(screen, first, where);
        return worst < 3.0;
    });
    ASSERT_TRUE(shown) << "block " << where << " off by " << worst << "; screen kept as "
                       << e2e::KeepForInspection("wide-screen", screen, 1280, 720);

    // The field has no black pixel: the picture's outer columns show where it ends.
    long blackAtTheEdges = 0;
    for (int y = 0; y < 720; ++y)
        for (const int x : {Left, Right - 1})
            blackAtTheEdges += screen[static_cast<std::size_t>(y) * 1280 + x] == 0;
    EXPECT_EQ(e2e::BarPixels(screen), 0) << "the bars left and right are black";
    EXPECT_EQ(blackAtTheEdges, 0) << "the picture reaches the bars";
}

} // namespace
