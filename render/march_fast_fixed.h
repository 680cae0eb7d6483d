// The fixed-point form the fast marches share, and why its words are exact.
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
// sample is not read at all: its level, 256, is above every cell. All of this assumes double
// arithmetic in its default mode, rounding to nearest without flushing denormals (the SSE unit
// on x86, the processor's own floating point elsewhere), which nothing here changes.
#pragma once

#include <algorithm>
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
inline constexpr int kChunkGroups = 32;                // groups set up ahead of their march

// Whether the frame's origin lies within the range the bound holds for.
inline bool OriginInFixedRange(const MarchOrigin& origin) {
    return std::fabs(origin.t) <= kMaxT && std::fabs(origin.columnPos) <= kMaxPosition &&
           std::fabs(origin.rowPos) <= kMaxPosition;
}

// The index of the lowest set bit of `lanes`, which is not 0.
inline int LowestLane(unsigned lanes) {
    return __builtin_ctz(lanes);
}

// Writes the reference march's words for the rays rays[k + j] whose bit j is set in `lanes`;
// returns how many there were.
inline std::int32_t RemarchLanes(unsigned lanes, const ViewRay* rays, std::int32_t k,
                                 std::int32_t count, const std::uint8_t* cells, MarchOrigin origin,
                                 std::uint32_t* framebuffer) {
    std::int32_t redos = 0;
    for (; lanes != 0; lanes &= lanes - 1, ++redos) {
        const int j = LowestLane(lanes);
        framebuffer[count - 1 - (k + j)] = MarchRayTargetReference(rays[k + j], cells, origin);
    }
    return redos;
}

// Writes the reference march's words for rays[k..count), the rays left over after the last
// whole group; returns how many there were.
inline std::int32_t MarchRestReference(const ViewRay* rays, std::int32_t k, std::int32_t count,
                                       const std::uint8_t* cells, MarchOrigin origin,
                                       std::uint32_t* framebuffer) {
    for (std::int32_t i = k; i < count; ++i) {
        framebuffer[count - 1 - i] = MarchRayTargetReference(rays[i], cells, origin);
    }
    return count - k;
}

// The loop every fast march runs: a chunk of groups of Group::kLanes rays is set up first and
// then marched, so that the set-up of one group (divisions, conversions) overlaps with that of
// the next instead of delaying every march. `Group` supplies:
//   Start: one group ready to march;
//   SetUp(rays, groups, origin, starts, marched): sets up rays[0 .. groups * kLanes) and clears
//     marched[i] when every ray of group i is sky;
//   March(start, cells, out): writes the group's words to out[kLanes - 1], ..., out[0] and
//     returns the lanes whose words must come from the reference march, one bit per ray.
// Returns how many rays were left to the reference march.
template <class Group>
std::int32_t MarchInChunks(const ViewRay* rays, std::int32_t count, const std::uint8_t* cells,
                           MarchOrigin origin, std::uint32_t* framebuffer) {
    if (!OriginInFixedRange(origin)) {
        return MarchRestReference(rays, 0, count, cells, origin, framebuffer);
    }
    constexpr int kLanes = Group::kLanes;
    typename Group::Start starts[kChunkGroups];
    bool marched[kChunkGroups];
    std::int32_t redos = 0;
    std::int32_t k = 0;
    while (k + kLanes <= count) {
        const int groups = std::min<std::int32_t>(kChunkGroups, (count - k) / kLanes);
        Group::SetUp(rays + k, groups, origin, starts, marched);
        for (int i = 0; i < groups; ++i, k += kLanes) {
            std::uint32_t* out = framebuffer + (count - kLanes - k);
            if (!marched[i]) {
                std::fill_n(out, kLanes, kSkyWord);
                continue;
            }
            const unsigned lanes = Group::March(starts[i], cells, out);
            redos += RemarchLanes(lanes, rays, k, count, cells, origin, framebuffer);
        }
    }
    return redos + MarchRestReference(rays, k, count, cells, origin, framebuffer);
}
