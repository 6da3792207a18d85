#include "sim/TankMotion.h"

#include "base/SinCos.h"

namespace sim {

Step StepFor(std::int32_t angle, std::int32_t speed)
{
    // The multiplication comes first, then the division. Worked in double: for
    // every heading and speed the tank can hold (and far beyond), the steps
    // are those of extended precision, in which the constants were tuned
    // (TankMotionTest checks both side by side), and no long double
    // arithmetic is linked where long double is emulated in software.
    const double r = (static_cast<double>(angle) * 1.41) / 57.32;
    const auto [sin, cos] = base::SinCosOf(r);
    return {static_cast<std::int32_t>(sin * speed), static_cast<std::int32_t>(cos * speed)};
}

void FirstRun(TankState& tank)
{
    if (tank.Started)
        return;
    tank.Started = true;
    tank.TrackFrame = 1;
    tank.Speed = 5;
}

void Turn(TankState& tank, const Directions& input)
{
    if (input.Right)
        tank.Angle += 3;
    if (input.Left)
        tank.Angle -= 3;
}

void AdvanceTrack(TankState& tank) { tank.TrackFrame = tank.TrackFrame == 18 ? 1 : tank.TrackFrame + 1; }

namespace {
// The track advances and the step is worked out from the current heading.
void TakeStep(TankState& tank)
{
    AdvanceTrack(tank);
    const Step step = StepFor(tank.Angle, tank.Speed);
    tank.StepX = step.X;
    tank.StepY = step.Y;
}
} // namespace

void Move(TankState& tank, const Directions& input)
{
    if (input.Up) {
        TakeStep(tank);
        tank.TankX += tank.StepX;
        tank.TankY -= tank.StepY;
    }
    if (input.Down) {
        TakeStep(tank);
        tank.TankX -= tank.StepX;
        tank.TankY += tank.StepY;
    }
}

void WrapHeading(TankState& tank)
{
    if (tank.Angle >= 256)
        tank.Angle = 0;
    if (tank.Angle <= -256)
        tank.Angle = 0;
}

} // namespace sim
