#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <ostream>
#include <string>

#include "Harness.h"
#include "Picture.h"

using namespace std::chrono_literals;

namespace {

// Starts the program and waits for its first frame.
std::unique_ptr<e2e::Child> StartAndWaitForFirstFrame(e2e::XServer& server, e2e::ExpectedPictures& expected)
{
    auto program = e2e::StartProgram(server);
    const auto first = expected.Frame(e2e::Pose{});
    std::vector<std::uint16_t> screen;
    const bool shown = e2e::WaitFor(10s, [&] {
        screen = server.Screen();
        return e2e::Differences(screen, first, e2e::LogicalWidth, {e2e::FpsArea}) == 0;
    });
    EXPECT_TRUE(shown) << "screen kept as "
                       << e2e::KeepForInspection("input-start", screen, server.Width(), server.Height())
                       << "; " << program->Stderr();
    return shown ? std::move(program) : nullptr;
}

// Holds key until the screen differs from the first frame inside watch, lets
// go, and returns the screen once it has settled.
std::vector<std::uint16_t> HoldUntilChanged(e2e::XServer& server, e2e::ExpectedPictures& expected,
                                            const char* key, const e2e::Box& watch)
{
    const auto first = expected.Frame(e2e::Pose{});
    server.KeyDown(key);
    const bool changed = e2e::WaitFor(
        5s, [&] { return e2e::DifferencesIn(server.Screen(), first, e2e::LogicalWidth, watch) > 0; });
    server.KeyUp(key);
    EXPECT_TRUE(changed) << "holding " << key << " changed nothing";
    return e2e::SettledScreen(server);
}

struct ForwardKey {
    const char* Name;
    const char* Keysym;
    bool NumLock;
};
void PrintTo(const ForwardKey& key, std::ostream* out) { *out << key.Name; }

class Forward : public testing::TestWithParam<ForwardKey> {};

// With Num Lock off, X reports the keypad's 8 as KP_Up: the same key, which
// the program must take as the keypad's 8 either way.
INSTANTIATE_TEST_SUITE_P(Keys, Forward,
                         testing::Values(ForwardKey{"Up", "Up", false}, ForwardKey{"K", "k", false},
                                         ForwardKey{"Keypad8WithNumLock", "KP_8", true},
                                         ForwardKey{"Keypad8WithoutNumLock", "KP_Up", false}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_P(Forward, HoldingTheKeyDrivesTheTankUpTheScreen)
{
    e2e::XServer server(800, 600);
    ASSERT_TRUE(server.Ok());
    if (server.NumLockOn() != GetParam().NumLock)
        server.Tap("Num_Lock");
    ASSERT_TRUE(e2e::WaitFor(2s, [&] { return server.NumLockOn() == GetParam().NumLock; }));
    e2e::ExpectedPictures expected;
    auto program = StartAndWaitForFirstFrame(server, expected);
    ASSERT_TRUE(program);

    // Watch the rows just above the tank: the first steps bring it there.
    const auto screen = HoldUntilChanged(server, expected, GetParam().Keysym, {380, 250, 421, 277});
    ASSERT_FALSE(screen.empty()) << "the picture does not settle after the key is let go";

    // The tank's box on the field moved up, and nowhere else.
    const auto box = e2e::DifferenceBox(screen, expected.Back(), 800, {e2e::FpsArea, e2e::HeadingArea});
    ASSERT_TRUE(box);
    EXPECT_LT(box->Top, 278);
    EXPECT_GE(box->Left, 380);
    EXPECT_LE(box->Right, 421);

    // It is exactly the frame after some whole number of five-pixel steps
    // straight up, with the track image of that step.
    const auto steps = e2e::FindPose(expected, screen, 64, e2e::AfterForwardSteps);
    ASSERT_TRUE(steps) << "no forward pose matches; screen kept as "
                       << e2e::KeepForInspection("forward-" + std::string(GetParam().Name), screen, 800, 600);
    EXPECT_GE(*steps, 1);
    program->Signal(SIGTERM);
    EXPECT_EQ(program->Wait(5s), 0);
}

TEST(Turn, HoldingRightTurnsTheTankClockwiseAndTheHeadingTextFollows)
{
    e2e::XServer server(800, 600);
    ASSERT_TRUE(server.Ok());
    e2e::ExpectedPictures expected;
    auto program = StartAndWaitForFirstFrame(server, expected);
    ASSERT_TRUE(program);

    const auto screen = HoldUntilChanged(server, expected, "Right", e2e::HeadingArea);
    ASSERT_FALSE(screen.empty()) << "the picture does not settle after the key is let go";
    EXPECT_GT(e2e::DifferencesIn(screen, expected.Frame(e2e::Pose{}), 800, e2e::HeadingArea), 0);

    // Turned on the spot by a whole number of right turns of 3 (heading
    // 3n drawn clockwise, its value written), not the other way round.
    const auto turns = e2e::FindPose(expected, screen, 86, e2e::AfterRightTurns);
    ASSERT_TRUE(turns) << "no right-turn pose matches; screen kept as "
                       << e2e::KeepForInspection("turn-right", screen, 800, 600);
    EXPECT_GE(*turns, 1);
    program->Signal(SIGTERM);
    EXPECT_EQ(program->Wait(5s), 0);
}

} // namespace
