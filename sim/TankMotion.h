#pragma once
// The tank's state and the rules by which one tick turns, moves and animates
// it. Plain functions: TForm1::DXTimer1Timer calls them in the tick's order
// (first run, turn, forward, backward, ..., wrap); tests drive them directly.

#include <cstdint>

namespace sim {

struct TankState {
    std::int32_t TankX = 0;
    std::int32_t TankY = 0;
    std::int32_t Angle = 0;      // 1/256 turns, 0 = facing up, growing clockwise
    std::int32_t TrackFrame = 0; // 1 ... 18 once the first tick has run
    std::int32_t Speed = 0;
    std::int32_t StepX = 0;
    std::int32_t StepY = 0;
    bool Started = false;
};

// The direction inputs one tick acts on.
struct Directions {
    bool Up = false;
    bool Down = false;
    bool Left = false;
    bool Right = false;
};

struct Step {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    friend bool operator==(const Step&, const Step&) = default;
};

// The move step at a heading: sin and cos of (angle * 1.41) / 57.32 radians,
// times speed, each truncated toward zero.
Step StepFor(std::int32_t angle, std::int32_t speed);

// First run: Started, TrackFrame 1, Speed 5. Later calls change nothing.
void FirstRun(TankState& tank);
// Right adds 3, then left takes 3.
void Turn(TankState& tank, const Directions& input);
// 18 wraps to 1, otherwise +1.
void AdvanceTrack(TankState& tank);
// Forward with Up, then backward with Down.
void Move(TankState& tank, const Directions& input);
// Heading at or past a whole turn either way resets to 0.
void WrapHeading(TankState& tank);

} // namespace sim
