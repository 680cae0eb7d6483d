// The platform's libm cannot be used here: its cos and sin differ between C libraries (and the
// 32-bit Windows runtime uses the x87 instructions), which would change pixels. This version uses
// only IEEE double additions and multiplications, so every build computes the same bits.
//
// The argument is reduced exactly. Below 2^22, pi/2 is split into pieces of 30 bits (the last one
// 53), so the products of the quadrant count with the first three are exact in double and the
// remainder is carried as a double-double. From 2^22 on, the single's 24-bit significand is
// multiplied by a 128-bit window of the bits of 2/pi in integer arithmetic, which gives the
// quadrant and 126 bits of the remainder for any finite single. The polynomials on [-pi/4, pi/4]
// are the classic minimax kernels, good to well under one double ulp, far more than the final
// rounding to single needs.
#include "render/trig.h"

#include <bit>
#include <cstdint>

namespace {

constexpr double kTwoOverPi = 6.36619772367581382433e-01;
// pi/2 = kPio2[0] + kPio2[1] + kPio2[2] + kPio2[3] + O(2^-147).
constexpr double kPio2[4] = {
    0x1.921fb548p+0,
    -0x1.de973dc8p-31,
    -0x1.9d9cceb8p-62,
    -0x1.1fc8f8cbb5bf7p-93,
};

// Up to this magnitude the reduction by pieces of pi/2 is exact.
constexpr float kPiecesLimit = 0x1p22f;

// 2/pi to 384 bits, most significant first: word w holds the bits 2^-(32w+1) to 2^-(32w+32).
constexpr std::uint32_t kTwoOverPiBits[12] = {
    0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0, 0xDB629599, 0x3C439041,
    0xFE5163AB, 0xDEBBC561, 0xB7246E3A, 0x424DD2E0, 0x06492EEA, 0x09D1921C,
};
// pi/2 as a double-double.
constexpr double kPio2Hi = 0x1.921fb54442d18p+0;
constexpr double kPio2Lo = 0x1.1a62633145c07p-54;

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

// Error-free product: hi + lo == a * b exactly (Dekker's splitting; no fused multiply-add).
inline void TwoProduct(double a, double b, double& hi, double& lo) {
    constexpr double kSplit = 134217729.0;  // 2^27 + 1
    const double ca = kSplit * a, cb = kSplit * b;
    const double ah = ca - (ca - a), al = a - ah;
    const double bh = cb - (cb - b), bl = b - bh;
    hi = a * b;
    lo = ((ah * bh - hi) + ah * bl + al * bh) + al * bl;
}

// x rounded to the nearest integer, ties to even, for |x| < 2^51, in plain double arithmetic.
inline double RoundToInteger(double x) {
    constexpr double kShifter = 0x1.8p52;
    return (x + kShifter) - kShifter;
}

Reduced ReduceByPieces(double x) {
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

// The 32 bits of 2/pi of weights 2^-first to 2^-(first+31), for first >= -31 (the bits of
// weight 1 and more are 0).
inline std::uint32_t TwoOverPiWord(int first) {
    const int position = first + 31;  // in a table with one zero word in front
    const int word = position / 32, shift = position % 32;
    const auto at = [](int w) { return w == 0 ? 0u : kTwoOverPiBits[w - 1]; };
    return shift == 0 ? at(word) : (at(word) << shift) | (at(word + 1) >> (32 - shift));
}

// Reduction of a finite single of magnitude 2^22 or more: x = m * 2^e with m < 2^24, e >= -1.
Reduced ReduceByBits(float angle) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(angle);
    const std::uint32_t m = (bits & 0x007FFFFFu) | 0x00800000u;
    const int e = static_cast<int>((bits >> 23) & 0xFF) - 150;
    // x * 2/pi = m * sum of b_i 2^(e-i); the terms with i <= e - 2 are multiples of 4, so the
    // window starts at weight 2^-(e-1): the product then has 2 bits above the point and 126 below.
    std::uint32_t window[4];
    for (int k = 0; k < 4; ++k) {
        window[k] = TwoOverPiWord(e - 1 + 32 * k);
    }
    std::uint32_t product[5];
    std::uint64_t carry = 0;
    for (int k = 3; k >= 0; --k) {
        const std::uint64_t t = static_cast<std::uint64_t>(m) * window[k] + carry;
        product[k + 1] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
    }
    product[0] = static_cast<std::uint32_t>(carry);
    // product[1]'s top two bits are the quadrant; below them lies the fraction of a quarter turn,
    // read as signed so that it falls in [-1/2, 1/2) and the quadrant rounds to nearest.
    const std::uint64_t top = (static_cast<std::uint64_t>(product[1]) << 34) |
                              (static_cast<std::uint64_t>(product[2]) << 2) | (product[3] >> 30);
    const auto fraction = static_cast<std::int64_t>(top);
    int quadrant = static_cast<int>(product[1] >> 30) + (fraction < 0 ? 1 : 0);
    const std::uint64_t rest =
        (static_cast<std::uint64_t>(product[3] & 0x3FFFFFFFu) << 32) | product[4];
    // The fraction as a double-double (its two halves are exact doubles), then times pi/2.
    const double upper = static_cast<double>(fraction >> 32) * 0x1p-32;
    const double lower =
        static_cast<double>(fraction & 0xFFFFFFFF) * 0x1p-64 + static_cast<double>(rest) * 0x1p-126;
    double fh, fl;
    TwoSum(upper, lower, fh, fl);
    double rh, rl;
    TwoProduct(fh, kPio2Hi, rh, rl);
    rl += fh * kPio2Lo + fl * kPio2Hi;
    TwoSum(rh, rl, rh, rl);
    if (angle < 0.0f) {
        rh = -rh;
        rl = -rl;
        quadrant = -quadrant;
    }
    return {rh, rl, quadrant & 3};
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

// sin (phase 0) or cos (phase 1) of the angle, in double.
double SinCos(float angle, int phase) {
    if (angle != angle || angle - angle != 0.0f) {
        return static_cast<double>(angle - angle);  // NaN for NaN and the infinities
    }
    const Reduced r = (angle < kPiecesLimit && angle > -kPiecesLimit) ? ReduceByPieces(angle)
                                                                      : ReduceByBits(angle);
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
