#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "Harness.h"
#include "Picture.h"

using namespace std::chrono_literals;

namespace {

// Another window in front: the program stops ticking and drawing, costs next
// to nothing, and when it has the focus again the tank is where it was left.
TEST(Focus, AwayTheProgramRestsAndOnReturnTheTankIsWhereItWas)
{
    e2e::XServer server(800, 600);
    ASSERT_TRUE(server.Ok());
    e2e::WindowManager wm(server);
    ASSERT_TRUE(wm.Ok());
    e2e::ExpectedPictures expected;
    const auto first = expected.Frame(e2e::Pose{});
    auto program = e2e::StartProgram(server);
    unsigned long window = 0;
    ASSERT_TRUE(e2e::WaitFor(10s,
                             [&] {
                                 window = server.WindowOf(program->Pid());
                                 return window != 0 && server.FocusWindow() == window &&
                                        e2e::Differences(server.Screen(), first, e2e::LogicalWidth,
                                                         {e2e::FpsArea}) == 0;
                             }))
        << "no first frame with the focus; " << program->Stderr();

    // Drive off the start, so that a reset would show.
    server.KeyDown("Up");
    const bool moved = e2e::WaitFor(5s, [&] {
        return e2e::DifferencesIn(server.Screen(), first, e2e::LogicalWidth, {380, 250, 421, 277}) > 0;
    });
    server.KeyUp("Up");
    ASSERT_TRUE(moved);
    const auto before = e2e::SettledScreen(server);
    ASSERT_FALSE(before.empty());
    const auto steps = e2e::FindPose(expected, before, 64, e2e::AfterForwardSteps);
    ASSERT_TRUE(steps) << "screen kept as " << e2e::KeepForInspection("focus-before", before, 800, 600);
    ASSERT_GE(*steps, 1);

    // Another window takes the focus; it covers only the top left corner.
    const e2e::Box covered{0, 0, 300, 200};
    auto other = std::make_unique<e2e::OtherWindow>(server, 20, 20, 200, 100);
    server.Activate(other->Id());
    ASSERT_TRUE(e2e::WaitFor(10s, [&] { return server.FocusWindow() == other->Id(); }))
        << "the other window never gets the focus";
    std::this_thread::sleep_for(300ms);
    const auto away = server.Screen();
    EXPECT_EQ(e2e::Differences(away, before, 800, {covered}), 0)
        << "screen kept as " << e2e::KeepForInspection("focus-away", away, 800, 600);

    // While away: not a pixel redrawn, under 1 % of one core. Up is held all
    // the while, to the other window.
    ASSERT_GT(program->CpuTicks(), 0);
    const long ticksBefore = program->CpuTicks();
    const auto start = std::chrono::steady_clock::now();
    server.KeyDown("Up");
    long changed = 0;
    while (std::chrono::steady_clock::now() - start < 5s) {
        std::this_thread::sleep_for(250ms);
        changed += e2e::Differences(server.Screen(), away, 800, {covered}) != 0;
    }
    server.KeyUp("Up");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = static_cast<double>(program->CpuTicks() - ticksBefore) / sysconf(_SC_CLK_TCK);
    EXPECT_EQ(changed, 0) << "the picture changed while another window had the focus";
    EXPECT_LT(cpu, 0.01 * seconds) << cpu << " s of processor time in " << seconds << " s away";

    // Back: the tank stands where it stood, the covered corner drawn again.
    server.Activate(window);
    ASSERT_TRUE(e2e::WaitFor(10s, [&] { return server.FocusWindow() == window; }))
        << "the program's window never gets the focus back";
    std::vector<std::uint16_t> back;
    const bool same = e2e::WaitFor(10s, [&] {
        back = server.Screen();
        return e2e::Differences(back, before, 800, {e2e::FpsArea}) == 0;
    });
    EXPECT_TRUE(same) << "screen kept as " << e2e::KeepForInspection("focus-back", back, 800, 600);

    program->Signal(SIGTERM);
    EXPECT_EQ(program->Wait(5s), 0);
}

} // namespace
