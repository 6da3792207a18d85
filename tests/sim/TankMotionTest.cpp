/*
 * Tests the tank's motion: the step for each heading, its agreement with the same formula in long
 * double, the one-time start-up, turning by 3 per tick with the wrap, opposed inputs, the track
 * animation and single moves. Started places a tank at (400, 300), and Tick runs one tick's steps
 * in order: FirstRun, Turn, Move, WrapHeading.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "sim/TankMotion.h"

namespace {

using sim::Directions;
using sim::Step;
using sim::TankState;

// Steps turning right from heading 0, as ranges of headings sharing one step.
struct StepRow {
    int From, To;
    Step S;
};
// Rows cover headings 0 to 258 in steps of 3. For example, heading 3 gives r = 3 × 1.41 / 57.32 ≈
// 0.0738, so sin × 5 ≈ 0.37 and cos × 5 ≈ 4.986, which truncate to {0, 4}. That is why only
// heading 0 gets the full 5.
const std::vector<StepRow> kSteps = {
    {0, 0, {0, 5}},       {3, 6, {0, 4}},       {9, 15, {1, 4}},      {18, 24, {2, 4}},
    {27, 36, {3, 3}},     {39, 45, {4, 2}},     {48, 54, {4, 1}},     {57, 72, {4, 0}},
    {75, 78, {4, -1}},    {81, 90, {4, -2}},    {93, 99, {3, -3}},    {102, 108, {2, -4}},
    {111, 117, {1, -4}},  {120, 135, {0, -4}},  {138, 144, {-1, -4}}, {147, 153, {-2, -4}},
    {156, 165, {-3, -3}}, {168, 174, {-4, -2}}, {177, 183, {-4, -1}}, {186, 198, {-4, 0}},
    {201, 207, {-4, 1}},  {210, 216, {-4, 2}},  {219, 228, {-3, 3}},  {231, 237, {-2, 4}},
    {240, 246, {-1, 4}},  {249, 258, {0, 4}},
};

TEST(TankMotion, StepForEveryHeadingFromMinus258To258)
{
    int covered = 0;
    for (const StepRow& row : kSteps) {
        for (int a = row.From; a <= row.To; a += 3) {
            EXPECT_EQ(sim::StepFor(a, 5), row.S) << "heading " << a;
            // Negative headings: sin changes sign, cos does not.
            EXPECT_EQ(sim::StepFor(-a, 5), (Step{-row.S.X, row.S.Y})) << "heading " << -a;
            ++covered;
        }
    }
    EXPECT_EQ(covered, 87); // 0, 3, ..., 258
}

// The step as worked in extended precision, in which the constants were tuned.
Step ExtendedStep(int angle, int speed)
{
    // The casts truncate toward zero, as StepFor must, so a negative product such as -0.4 becomes
    // 0 rather than -1.
    const long double r = (static_cast<long double>(angle) * 1.41L) / 57.32L;
    return {static_cast<std::int32_t>(std::sin(r) * speed), static_cast<std::int32_t>(std::cos(r) * speed)};
}

// Agreement is checked for every speed 0 to 64 and every heading ±4096, far past the ±258 and the
// speed of 5 a tank can have.
TEST(TankMotion, StepForMatchesExtendedPrecisionFarBeyondReachableHeadings)
{
    for (int speed = 0; speed <= 64; ++speed)
        for (int a = -4096; a <= 4096; ++a)
            ASSERT_EQ(sim::StepFor(a, speed), ExtendedStep(a, speed))
                << "heading " << a << ", speed " << speed;
}

TankState Started()
{
    TankState tank;
    tank.TankX = 400;
    tank.TankY = 300;
    sim::FirstRun(tank);
    return tank;
}

// Turn, move and wrap as one tick does them.
void Tick(TankState& tank, const Directions& input)
{
    // FirstRun is harmless to repeat, because after the first call it changes nothing (see the
    // next test).
    sim::FirstRun(tank);
    sim::Turn(tank, input);
    sim::Move(tank, input);
    sim::WrapHeading(tank);
}

// The second FirstRun leaves TrackFrame at 7, because Started is already set.
TEST(TankMotion, FirstRunSetsTrackFrameAndSpeedOnce)
{
    TankState tank;
    sim::FirstRun(tank);
    EXPECT_TRUE(tank.Started);
    EXPECT_EQ(tank.TrackFrame, 1);
    EXPECT_EQ(tank.Speed, 5);
    tank.TrackFrame = 7;
    sim::FirstRun(tank);
    EXPECT_EQ(tank.TrackFrame, 7);
}

// The heading changes by 3 per tick in the input's direction. WrapHeading leaves ±255 alone and
// resets ±258 to 0, so the heading seen in the next tick is ±3.
TEST(TankMotion, TurningThroughTheWrapEitherWay)
{
    for (const int sign : {1, -1}) {
        TankState tank = Started();
        // clang-format off
        const Directions input{false, false, sign < 0, sign > 0};
        // clang-format on
        std::vector<int> seen; // heading during the tick, before the wrap
        for (int i = 0; i < 88; ++i) {
            sim::Turn(tank, input);
            seen.push_back(tank.Angle);
            sim::WrapHeading(tank);
        }
        for (int i = 0; i < 86; ++i)
            EXPECT_EQ(seen[i], sign * 3 * (i + 1));
        EXPECT_EQ(seen[84], sign * 255);
        EXPECT_EQ(seen[85], sign * 258); // drawn and shown unwrapped for one tick
        EXPECT_EQ(seen[86], sign * 3);   // wrapped to 0 at the end of that tick
        EXPECT_EQ(seen[87], sign * 6);
    }
}

// Both turn inputs leave the heading at 30. Both drive inputs leave the position unchanged, yet
// each one advances the track frame, taking it from 1 to 3.
TEST(TankMotion, OpposedInputsCancel)
{
    TankState tank = Started();
    tank.Angle = 30;
    Tick(tank, {false, false, true, true});
    EXPECT_EQ(tank.Angle, 30);

    Tick(tank, {true, true, false, false});
    EXPECT_EQ(tank.TankX, 400);
    EXPECT_EQ(tank.TankY, 300);
    EXPECT_EQ(tank.TrackFrame, 3); // advanced once for each direction
}

// While driving, the frame runs through 1 to 18 and back to 1. A tick with no input, or one that
// only turns, leaves the frame where it was.
TEST(TankMotion, TrackFrameCyclesOnlyWhileDriving)
{
    TankState tank = Started();
    std::vector<int> frames;
    for (int i = 0; i < 20; ++i) {
        Tick(tank, {true, false, false, false});
        frames.push_back(tank.TrackFrame);
    }
    std::vector<int> expected;
    for (int i = 0; i < 20; ++i)
        expected.push_back((1 + i) % 18 + 1);
    EXPECT_EQ(frames, expected); // 2 ... 18, 1, 2, 3

    const int before = tank.TrackFrame;
    Tick(tank, {});
    Tick(tank, {false, false, true, false});
    EXPECT_EQ(tank.TrackFrame, before);
}

// Move alone, one step from (400, 300). At heading 64, r ≈ 1.5743, so sin × 5 ≈ 4.99 and cos × 5 ≈
// -0.02 truncate to 4 and 0, moving X by +4. Forward at heading 0 takes 5 off Y.
TEST(TankMotion, OneStepAtTheCardinalHeadings)
{
    struct Case {
        int Angle;
        Directions Input;
        int X, Y;
    };
    const Case cases[] = {
        {0, {true, false, false, false}, 400, 295},   {0, {false, true, false, false}, 400, 305},
        {3, {true, false, false, false}, 400, 296},   {64, {true, false, false, false}, 404, 300},
        {128, {true, false, false, false}, 400, 304}, {-64, {true, false, false, false}, 396, 300},
    };
    for (const Case& c : cases) {
        TankState tank = Started();
        tank.Angle = c.Angle;
        sim::Move(tank, c.Input);
        EXPECT_EQ(tank.TankX, c.X) << "heading " << c.Angle;
        EXPECT_EQ(tank.TankY, c.Y) << "heading " << c.Angle;
    }
}

// One hundred forward ticks at heading 0 leave Y at -200, with no bound applied.
TEST(TankMotion, NothingKeepsTheTankOnTheScreen)
{
    TankState tank = Started();
    for (int i = 0; i < 100; ++i)
        Tick(tank, {true, false, false, false});
    EXPECT_EQ(tank.TankY, 300 - 5 * 100);
}

} // namespace
