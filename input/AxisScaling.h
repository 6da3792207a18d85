#pragma once
// Scaling of a raw joystick axis position into -range ... +range with a dead
// zone around the centre. TJoystick calls it for X, Y and Z on every read.

namespace input {

// p is the raw position within the axis' travel min ... max; deadZone is in
// percent of the distance from the centre to either end.
//   half = (max - min) div 2, centre = min + half, d = p - centre,
//   h = (half * deadZone) div 100;
//   0 when h = half or |d| <= h, otherwise (|d| - h) * range / (half - h)
//   rounded half away from zero, with the sign of d.
// The result is held within -range ... +range: on a travel of odd length the
// far end lies one step past centre + half.
int ScaleAxis(int p, int min, int max, int deadZone, int range);

} // namespace input
