#pragma once
// The sine and cosine of an angle in radians, for the tank's step
// (sim::StepFor, every step) and the rotated draw's turn (render's
// DrawImageRotated, every rotated picture): an argument of moderate size
// (tested to |x| of 104, far beyond what either gives) brought to within
// pi/4 of 0 by a two-part pi/2, then the usual polynomials of sine and
// cosine there, to within an ulp or so, in plain double arithmetic (the
// builds target no processor with a fused multiply-add, so each gets the
// same bits). Truncated as those callers truncate them, its results are the C library's for every angle
// they can give (SinCosTest proves it, on every target), and the page links
// no C library sine and cosine, which with their reduction of any argument
// took 3.9 KB of the page under gzip.

#include <cmath>

namespace base {

struct SinCos {
    double Sin;
    double Cos;
};

inline SinCos SinCosOf(double x)
{
    // pi/2 as its first 33 bits and the rest: n * Pio2High is exact for
    // |n| below 2^20.
    constexpr double TwoOverPi = 6.36619772367581382433e-01;
    constexpr double Pio2High = 1.57079632673412561417e+00;
    constexpr double Pio2Low = 6.07710050650619224932e-11;
    const double n = std::nearbyint(x * TwoOverPi);
    const double y = (x - n * Pio2High) - n * Pio2Low;
    const double z = y * y;
    // sin y and cos y for |y| <= pi/4.
    const double sine =
        y + z * y *
                (-1.66666666666666324348e-01 +
                 z * (8.33333333332248946124e-03 +
                      z * (-1.98412698298579493134e-04 +
                           z * (2.75573137070700676789e-06 +
                                z * (-2.50507602534068634195e-08 + z * 1.58969099521155010221e-10)))));
    const double w = z * z;
    const double r = z * (4.16666666666666019037e-02 +
                          z * (-1.38888888888741095749e-03 + z * 2.48015872894767294178e-05)) +
                     w * w *
                         (-2.75573143513906633035e-07 +
                          z * (2.08757232129817482790e-09 + z * -1.13596475577881948265e-11));
    const double half = 0.5 * z;
    const double one = 1.0 - half;
    const double cosine = one + (((1.0 - one) - half) + z * r);
    switch (static_cast<long long>(n) & 3) {
    case 0: return {sine, cosine};
    case 1: return {cosine, -sine};
    case 2: return {-sine, -cosine};
    default: return {-cosine, sine};
    }
}

} // namespace base
