/*
 * Checks input::ScaleAxis against a table of raw positions, each with its travel, dead-zone
 * percentage, output range and the integer result expected; the one test walks the table and names
 * any row that fails. The table's notes trace the rule: half is the travel halved and rounded
 * down, the centre is Min + half, and h is the dead zone's percentage of half, rounded down.
 * Positions within h of the centre give 0. Beyond h, the distance past it is scaled over half - h
 * to the range, rounded half away from zero and held at the range.
 */
#include <gtest/gtest.h>

#include "input/AxisScaling.h"

namespace {

// One row: the raw position P on the travel Min ... Max, the dead zone as a percentage of half,
// the output range, and the value expected.
struct AxisCase {
    const char* Name;
    int P, Min, Max, DeadZone, Range;
    int Expected;
};

// SDL's travel -32768 ... 32767: half 32767, centre -1, dead zone 16383.
constexpr int Lo = -32768, Hi = 32767;

// Worked row, 60 % right: the position lies 19660 - 16383 = 3277 past h, and 3277 / 16384 * 1000
// is just over 200, so the result is 200. The fully-right rows lie one step past centre + half and
// are held at 1000.
const AxisCase Cases[] = {
    {"centre", -1, Lo, Hi, 50, 1000, 0},
    {"rest at raw 0", 0, Lo, Hi, 50, 1000, 0},
    {"40 % right", -1 + 13107, Lo, Hi, 50, 1000, 0},
    {"40 % left", -1 - 13107, Lo, Hi, 50, 1000, 0},
    {"at the dead zone's edge", -1 + 16383, Lo, Hi, 50, 1000, 0},
    {"60 % right", -1 + 19660, Lo, Hi, 50, 1000, 200},
    {"60 % forward", -1 - 19660, Lo, Hi, 50, 1000, -200},
    {"fully right", Hi, Lo, Hi, 50, 1000, 1000},
    {"fully left", Lo, Lo, Hi, 50, 1000, -1000},
    // 0 ... 8000: half 4000, h 2000, so one step past h is exactly half a unit.
    {"threshold: one step past the dead zone rounds up", 6001, 0, 8000, 50, 1000, 1},
    {"threshold: rounds away from zero to the left", 1999, 0, 8000, 50, 1000, -1},
    {"threshold: on the dead zone", 6000, 0, 8000, 50, 1000, 0},
    // 0 ... 65535: half 32767, h 16383, half - h 16384; 8/16384*1000 < 0.5 < 9/16384*1000.
    {"threshold: 8 past stays 0", 32767 + 16383 + 8, 0, 65535, 50, 1000, 0},
    {"threshold: 9 past gives 1", 32767 + 16383 + 9, 0, 65535, 50, 1000, 1},
    {"0 ... 65535 fully right", 65535, 0, 65535, 50, 1000, 1000},
    {"0 ... 65535 fully left", 0, 0, 65535, 50, 1000, -1000},
    // Even travel 0 ... 8: half 4, centre 4, h 2.
    {"even travel, end", 8, 0, 8, 50, 1000, 1000},
    {"even travel, one short of the end", 7, 0, 8, 50, 1000, 500},
    {"even travel, dead zone", 6, 0, 8, 50, 1000, 0},
    {"even travel, left end", 0, 0, 8, 50, 1000, -1000},
    {"even travel, one short of the left end", 1, 0, 8, 50, 1000, -500},
    // Odd travel 0 ... 7: half 3, centre 3, h 1; the far end lies past centre + half.
    {"odd travel, far end held at range", 7, 0, 7, 50, 1000, 1000},
    {"odd travel, centre + half", 6, 0, 7, 50, 1000, 1000},
    {"odd travel, between", 5, 0, 7, 50, 1000, 500},
    {"odd travel, dead zone", 4, 0, 7, 50, 1000, 0},
    {"odd travel, left end", 0, 0, 7, 50, 1000, -1000},
    {"dead zone equal to half, at the end", Hi, Lo, Hi, 100, 1000, 0},
    {"dead zone equal to half, other end", Lo, Lo, Hi, 100, 1000, 0},
    {"no dead zone", -1 + 16384, Lo, Hi, 0, 1000, 500},
    {"no travel", 5, 5, 5, 50, 1000, 0},
};

TEST(AxisScaling, FollowsTheIntegerRule)
{
    for (const AxisCase& c : Cases)
        EXPECT_EQ(input::ScaleAxis(c.P, c.Min, c.Max, c.DeadZone, c.Range), c.Expected) << c.Name;
}

} // namespace
