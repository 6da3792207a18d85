/*
 * Turns one raw axis reading into a signed value within -range ... +range, which is zero inside
 * the dead zone or when the travel or range is empty.
 */
#include "input/AxisScaling.h"

#include <algorithm>
#include <cstdint>

namespace input {

int ScaleAxis(int p, int min, int max, int deadZone, int range)
{
    const std::int64_t half = (std::int64_t{max} - min) / 2;
    if (half <= 0 || range <= 0)
        return 0;
    const std::int64_t d = p - (min + half);
    const std::int64_t h = half * deadZone / 100;
    const std::int64_t distance = d < 0 ? -d : d;
    // A 100 percent dead zone makes h equal half, so this check also keeps m below from being
    // zero.
    if (h == half || distance <= h)
        return 0;
    // Rounded half away from zero: floor((2n + m) / 2m) for n, m > 0.
    const std::int64_t n = (distance - h) * range;
    const std::int64_t m = half - h;
    // For example, min -32768, max 32767, dead zone 50 and range 1000 give half 32767 and h 16383;
    // p 32767 then gives d 32768, n 16385000, m 16384 and 1000.
    const std::int64_t magnitude = std::min<std::int64_t>((2 * n + m) / (2 * m), range);
    return static_cast<int>(d < 0 ? -magnitude : magnitude);
}

} // namespace input
