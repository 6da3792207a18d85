// The size of the GPU presenter's intermediate target.

#include <gtest/gtest.h>

#include "platform/present/GpuTarget.h"

namespace {

using platform::present::GpuTargetPixelBudget;
using platform::present::IntermediateScale;

TEST(GpuTarget, TheIntermediateTargetIsTheNextWholeMultipleWithinTheLimits)
{
    struct Case {
        int DestWidth, DestHeight, MaxSide;
        long long Budget;
        int Scale;
    };
    const Case cases[] = {
        {1024, 768, 16384, GpuTargetPixelBudget, 2},  // 1.28: up to 1600x1200
        {1440, 1080, 16384, GpuTargetPixelBudget, 2}, // 1.8
        {960, 720, 16384, GpuTargetPixelBudget, 2},   // 1.2
        {2880, 2160, 16384, GpuTargetPixelBudget, 4}, // 3.6: 3200x2400
        {2880, 2160, 3000, GpuTargetPixelBudget, 3},  // 3200 is too wide: 2400x1800
        {2880, 2160, 16384, 2400LL * 1800, 3},        // ...or too many pixels
        {2880, 2160, 1000, GpuTargetPixelBudget, 1},  // not even 1600: no target
        {640, 480, 16384, GpuTargetPixelBudget, 1},   // smaller than the picture
        {800, 600, 16384, GpuTargetPixelBudget, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IntermediateScale(800, 600, c.DestWidth, c.DestHeight, c.MaxSide, c.MaxSide, c.Budget),
                  c.Scale)
            << c.DestWidth << "x" << c.DestHeight << " max " << c.MaxSide << " budget " << c.Budget;
}

} // namespace
