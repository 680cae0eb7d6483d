// The platform's libm cannot be used here: its cos and sin differ between C libraries (and the
// 32-bit Windows runtime uses the x87 instructions), which would change pixels. This version uses
// only IEEE double additions and multiplications, so every build computes the same bits.
//
// The argument is reduced exactly: pi/2 is split into pieces of 30 bits (the last one 53), so for
// |k| < 2^23 the products with the first three are exact in double and the remainder is carried as
// a double-double. The polynomials on [-pi/4, pi/4] are the classic minimax kernels, good to well
// under one double ulp, far more than the final rounding to single needs.
#include "render/trig.h"

#include <cmath>

namespace {

constexpr double kTwoOverPi = 6.36619772367581382433e-01;
// pi/2 = kPio2[0] + kPio2[1] + kPio2[2] + kPio2[3] + O(2^-147).
constexpr double kPio2[4] = {
    0x1.921fb548p+0,
    -0x1.de973dc8p-31,
    -0x1.9d9cceb8p-62,
    -0x1.1fc8f8cbb5bf7p-93,
};

// Above this the exact reduction no longer holds; no argument the flight produces comes near it.
constexpr double kExactLimit = 0x1p22;

struct Reduced {
    double hi;
    double lo;
    int quadrant;
};

// Error-free sum: hi + lo == a + b exactly.
inline void TwoSum(double a, double b, double& hi, double& lo) {
    hi = a + b;
    const double bv = hi - a;
    lo = (a - (hi - bv)) + (b - bv);
}

// x rounded to the nearest integer, ties to even, for |x| < 2^51, in plain double arithmetic.
inline double RoundToInteger(double x) {
    constexpr double kShifter = 0x1.8p52;
    return (x + kShifter) - kShifter;
}

Reduced ReduceQuarterTurns(double x) {
    const double k = RoundToInteger(x * kTwoOverPi);
    double hi = x - k * kPio2[0];  // exact: both are close and k * kPio2[0] is exact
    double lo = 0.0;
    for (int i = 1; i < 4; ++i) {
        double s, e;
        TwoSum(hi, -(k * kPio2[i]), s, e);
        hi = s;
        lo += e;
    }
    TwoSum(hi, lo, hi, lo);
    return {hi, lo, static_cast<int>(k) & 3};
}

// sin(x + y) for |x| <= pi/4, |y| tiny.
double KernelSin(double x, double y) {
    constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                     S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                     S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
    const double z = x * x;
    const double v = z * x;
    const double r = S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)));
    return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

// cos(x + y) for |x| <= pi/4, |y| tiny.
double KernelCos(double x, double y) {
    constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
                     C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
                     C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;
    const double z = x * x;
    const double r = z * (C1 + z * (C2 + z * (C3 + z * (C4 + z * (C5 + z * C6)))));
    const double hz = 0.5 * z;
    const double w = 1.0 - hz;
    return w + (((1.0 - w) - hz) + (z * r - x * y));
}

// sin (phase 0) or cos (phase 1) of x, in double.
double SinCos(double x, int phase) {
    if (!(x < kExactLimit && x > -kExactLimit)) {
        // Infinity and NaN give NaN; finite values this large never occur in the flight.
        return phase == 0 ? std::sin(x) : std::cos(x);
    }
    const Reduced r = ReduceQuarterTurns(x);
    switch ((r.quadrant + phase) & 3) {
        case 0:
            return KernelSin(r.hi, r.lo);
        case 1:
            return KernelCos(r.hi, r.lo);
        case 2:
            return -KernelSin(r.hi, r.lo);
        default:
            return -KernelCos(r.hi, r.lo);
    }
}

}  // namespace

float CosF(float angle) {
    return static_cast<float>(SinCos(angle, 1));
}

float SinF(float angle) {
    return static_cast<float>(SinCos(angle, 0));
}
