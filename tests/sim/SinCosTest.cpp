// The sine and cosine the tank's step and the rotated draw use: the C
// library's to within an ulp, and exactly the C library's once truncated as
// those two truncate them, for every angle they can give and far beyond.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>

#include "base/SinCos.h"

namespace {

TEST(SinCos, WithinAnUlpOfTheLibrary)
{
    // Every 1/8192 radian out to 104 either way (the step's headings tested
    // below reach 100.8), off the grid by a hair.
    constexpr double ulpAtOne = 2.220446049250313e-16;
    for (int i = -104 * 8192; i <= 104 * 8192; ++i) {
        const double x = i / 8192.0 * 1.0000001;
        const auto [sin, cos] = base::SinCosOf(x);
        ASSERT_LE(std::fabs(sin - std::sin(x)), ulpAtOne) << "x " << x;
        ASSERT_LE(std::fabs(cos - std::cos(x)), ulpAtOne) << "x " << x;
    }
    // And the quarter turns themselves, where one of the two is near 0: there
    // it is the angle's distance from the quarter turn to within 10^-22 (our
    // pi/2 has 86 bits). That distance comes from pi/2 in three parts of 33
    // bits, each product with the quarter exact, not from the C library: some
    // libraries' pi has 66 bits, 10^-19 off at these angles.
    constexpr double halfPi1 = 1.57079632673412561417e+00;
    constexpr double halfPi2 = 6.07710050630396597660e-11;
    constexpr double halfPi3 = 2.02226624871116645580e-21;
    for (int quarter = -64; quarter <= 64; ++quarter) {
        const double x = quarter * (std::numbers::pi / 2);
        const double off = std::fabs(((x - quarter * halfPi1) - quarter * halfPi2) - quarter * halfPi3);
        const auto [sin, cos] = base::SinCosOf(x);
        const double nearZero = quarter % 2 == 0 ? sin : cos;
        const double nearOne = quarter % 2 == 0 ? cos : sin;
        EXPECT_NEAR(std::fabs(nearZero), off, 1e-22) << "quarter " << quarter;
        EXPECT_EQ(std::signbit(sin), std::signbit(std::sin(x))) << "quarter " << quarter;
        EXPECT_EQ(std::signbit(cos), std::signbit(std::cos(x))) << "quarter " << quarter;
        EXPECT_LE(std::fabs(nearOne - (quarter % 2 == 0 ? std::cos(x) : std::sin(x))), ulpAtOne)
            << "quarter " << quarter;
    }
    EXPECT_EQ(base::SinCosOf(0.0).Sin, 0.0);
    EXPECT_EQ(base::SinCosOf(0.0).Cos, 1.0);
}

// The rotated draw's turn: 65536 x cos and sin of each of the 256 headings,
// truncated toward zero.
TEST(SinCos, TheDrawsTurnsAreTheLibrarys)
{
    for (int a = 0; a < 256; ++a) {
        const double radians = 2.0 * std::numbers::pi * a / 256.0;
        const auto [sin, cos] = base::SinCosOf(radians);
        EXPECT_EQ(static_cast<std::int64_t>(65536.0 * cos),
                  static_cast<std::int64_t>(65536.0 * std::cos(radians)))
            << "heading " << a;
        EXPECT_EQ(static_cast<std::int64_t>(65536.0 * sin),
                  static_cast<std::int64_t>(65536.0 * std::sin(radians)))
            << "heading " << a;
    }
}

// The tank's step: sin and cos of its heading times its speed, truncated,
// for headings and speeds far beyond those it can hold (-258 ... 258 and 5).
TEST(SinCos, TheStepsAreTheLibrarys)
{
    for (int speed = -64; speed <= 64; ++speed)
        for (int a = -4096; a <= 4096; ++a) {
            const double r = (static_cast<double>(a) * 1.41) / 57.32;
            const auto [sin, cos] = base::SinCosOf(r);
            ASSERT_EQ(static_cast<std::int32_t>(sin * speed), static_cast<std::int32_t>(std::sin(r) * speed))
                << "heading " << a << ", speed " << speed;
            ASSERT_EQ(static_cast<std::int32_t>(cos * speed), static_cast<std::int32_t>(std::cos(r) * speed))
                << "heading " << a << ", speed " << speed;
        }
}

} // namespace
