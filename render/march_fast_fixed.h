// The fixed-point form the fast marches share, and why its words are exact.
//
// Contents: the form and its bound on the error (below); kFixedMagic and the near window; the
// fixed-point range (kMaxStep, kMaxT, kMaxPosition, OriginInFixedRange); LowestLane. The samples
// passed over are render/march_fast_skip.h's, the loop every fast march runs
// render/march_fast_loop.h's.
//
// Each coordinate is carried modulo 256 cells as a 32-bit integer in units of K = 2^-24 cells:
// 8 bits of cell index over 24 bits of fraction. Per ray, in double: r = 1/z, d = x*r (and y*r),
// p = t*d, s = p + pos; then S = rint(s/K) mod 2^32 and D = rint(d/K) mod 2^32, each by one
// addition of kFixedMagic. After n steps the coordinate is F = (S + n*D) mod 2^32, an exact
// integer sum. The reference march holds dE = x/z, pE = t*dE, sE = pE + pos and then
// sE + dE + dE + ..., each rounded to 64 bits.
//
// Bound on |F*K - reference| (mod 256) for n <= 33 steps. The range checks give |t| <= 2^12,
// |pos| <= 2^25 and |x|, |y| < 64 |z|, so |d| <= 64 and every value stays below 2^26:
//   d against dE: two double roundings and one 64-bit one, |d - dE| <= 2^-51 * 64 = 2^-45;
//   D against d: K/2 = 2^-25 per step, 33 * 2^-25 in all; plus 33 * 2^-45 from d;
//   p against pE: 2^-53 * 2^18 + 2^12 * 2^-45 + 2^-64 * 2^18 < 2^-32;
//   s against sE: 2^-53 * 2^26 = 2^-27 for the double sum, 2^-38 for the 64-bit one;
//   S against s: K/2 = 2^-25;
//   the reference's own 33 additions: 33 * 2^-64 * 2^26 < 2^-32.
// In all B < 34.3 * 2^-25 < 18 K. The lanes carry F + K * (2^23 + kNearHalfWidth), so bits
// 24..31 hold the rounded cell index mod 256, and a sample is near (its reference value could
// round either way, or tie) only when the low 24 bits are below 2 * kNearHalfWidth = 64: the
// window is +-32 K > B around every half-integer. A ray none of whose samples up to its hit is
// near reads the same cells as the reference march at every sample, so it ends at the same
// sample with the same word. Every other ray, and every ray outside the range checks (NaN and
// infinities fail them), is marched again by the reference march. The vector marches may flag
// more rays than that (they go on checking a ray after it has ended), never fewer. The first
// sample is not read at all: its level, 256, is above every cell.
//
// All of this assumes double arithmetic in its default mode, rounding to nearest without
// flushing denormals (the SSE unit on x86, the processor's own floating point elsewhere), which
// nothing here changes.
#pragma once

#include <cmath>
#include <cstdint>

#include "render/march.h"

// For |v| < 2^27, v + this lies in [2^28, 2^29), where doubles are K apart, so the sum is v
// rounded once to a multiple of K and its low 32 bits are rint(v / K) mod 2^32.
inline constexpr double kFixedMagic = 0x1.8p28;
inline constexpr std::int32_t kNearHalfWidth = 32;  // in units of K
inline constexpr std::int32_t kLaneOffset = 0x00800000 + kNearHalfWidth;
inline constexpr std::int32_t kNearMask = 0x00FFFFFF & ~(2 * kNearHalfWidth - 1);
static_assert((kNearHalfWidth & (kNearHalfWidth - 1)) == 0, "the window is a bit mask");
inline constexpr double kMaxStep = 64.0;        // a fast ray has |x|, |y| below this times |z|
inline constexpr double kMaxT = 4096.0;         // bound on t
inline constexpr double kMaxPosition = 0x1p25;  // bound on |columnPos| and |rowPos|
inline constexpr std::int32_t kFirstLevelLess1 = 247;  // level of the second sample, minus 1

// The index of the lowest set bit of `lanes`, which is not 0.
inline int LowestLane(unsigned lanes) {
    return __builtin_ctz(lanes);
}

// Whether the frame's origin lies within the range the bound holds for.
inline bool OriginInFixedRange(const MarchOrigin& origin) {
    return std::fabs(origin.t) <= kMaxT && std::fabs(origin.columnPos) <= kMaxPosition &&
           std::fabs(origin.rowPos) <= kMaxPosition;
}
