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
// sample is not read at all: its level, 256, is above every cell.
//
// Runs of kSkipRun samples are passed over unread when the block maxima (terrain/map.h) prove
// that none of them hits, in the fast march or in the reference march. A sample whose lane
// holds cell index c (bits 24..31) has a reference value that rounds to c when it is not near
// and to c or c - 1 when it is: a lane that is not near puts F*K + 1/2 at least 32 K > B
// inside cell c, and a near one puts it within 32 K + B < 1/2 of the edge between c - 1 and c.
// Let a run's lanes on one axis be L_0 .. L_m-1 (L_j = L_0 + j*D mod 2^32; the row's are those
// of the samples' rows, one step ahead of the column's), and let the spread
// (L_0 xor L_m-1) | (m - 1)|D| be below 2^(24+k) on both axes, for a block side 2^k <= 64.
// Unwrapped, L_0 and L_m-1 lie less than one block of 2^(24+k) apart, so in the same block or
// in neighbouring ones; neighbouring blocks differ in bits 24+k..31 (there are at least 4 of
// them round the map), so equal bits mean the same block, and the lanes between them, moving
// one way, stay in it too. So every cell index c of the run lies in one block of side 2^k, and
// c - 1 in the same block or just below it: both within the block's maximum, which covers the
// row and column below the block. When that maximum is below the lowest level of the run, no
// sample of the run can hit whichever way its value rounds, so a skipped sample needs no near
// check. Where the spread is too wide for 64 cells the whole map's maximum is used. A skip
// moves the lanes by m*D, exactly where m steps leave them, so every later sample is as if the
// run had been marched, and the bound above (counted in steps, skipped or not) still holds.
// The vector marches skip a run for their whole group, when it is clear for every lane they
// march. The level falls by 8 a sample and the last one, 0, is never passed over (no maximum
// is below 0), so a march still ends by its 33rd sample.
//
// All of this assumes double arithmetic in its default mode, rounding to nearest without
// flushing denormals (the SSE unit on x86, the processor's own floating point elsewhere), which
// nothing here changes.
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
inline constexpr int kSkipRun = 4;                     // samples a skip passes over, one round

// (kSkipRun - 1) times the size of a lane step `step`: how far a run's lanes spread apart. Wraps
// only for steps outside the fixed-point range, which are never marched.
inline std::uint32_t RunSpan(std::uint32_t step) {
    const std::uint32_t size = static_cast<std::int32_t>(step) < 0 ? 0u - step : step;
    return size * (kSkipRun - 1);
}

// The finest level of the block maxima whose blocks hold a run of the given spread on both
// axes: the first whose side, in lane units, is above the spread, or else the whole map.
inline int RunBlockLevel(std::uint32_t spread) {
    int level = 0;
    while (level < kBlockLevels - 1 && spread >> (24 + kBlockSideLog2[level]) != 0) {
        ++level;
    }
    return level;
}

// Whether none of the next kSkipRun samples of a ray can hit when every one of them is at a level
// above `lowestLess1`, as the block maxima prove it: `u` is the column lane of the first of them
// and `v` the row lane one step behind it, as the marches hold them; `spans` is
// RunSpan(stepU) | RunSpan(stepV).
inline bool RunIsClear(const BlockMaxima& maxima, std::uint32_t u, std::uint32_t v,
                       std::uint32_t stepU, std::uint32_t stepV, std::uint32_t spans,
                       std::int32_t lowestLess1) {
    const std::uint32_t rowFirst = v + stepV;
    const std::uint32_t columnLast = u + (kSkipRun - 1) * stepU;
    const std::uint32_t rowLast = v + kSkipRun * stepV;
    const int level = RunBlockLevel((u ^ columnLast) | (rowFirst ^ rowLast) | spans);
    // In 64 bits: the whole map's level shifts every bit out.
    const int shift = 24 + kBlockSideLog2[level];
    const auto row = static_cast<std::uint32_t>(std::uint64_t{rowFirst} >> shift);
    const auto column = static_cast<std::uint32_t>(std::uint64_t{u} >> shift);
    const std::uint32_t index =
        kBlockLevelStart[level] + (row << (8 - kBlockSideLog2[level])) + column;
    return static_cast<std::int32_t>(maxima.highest[index]) <= lowestLess1;
}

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
//   March(start, maxima, cells, stats, out): writes the group's words to out[kLanes - 1], ...,
//     out[0], adds its counts to `stats` and returns the lanes whose words must come from the
//     reference march, one bit per ray.
template <class Group>
MarchStats MarchInChunks(const ViewRay* rays, std::int32_t count, const HeightMap& map,
                         MarchOrigin origin, std::uint32_t* framebuffer) {
    const std::uint8_t* cells = map.cells;
    MarchStats stats;
    if (!OriginInFixedRange(origin)) {
        stats.remarched = MarchRestReference(rays, 0, count, cells, origin, framebuffer);
        return stats;
    }
    constexpr int kLanes = Group::kLanes;
    typename Group::Start starts[kChunkGroups];
    bool marched[kChunkGroups];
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
            const unsigned lanes = Group::March(starts[i], map.maxima, cells, stats, out);
            stats.remarched += RemarchLanes(lanes, rays, k, count, cells, origin, framebuffer);
        }
    }
    stats.remarched += MarchRestReference(rays, k, count, cells, origin, framebuffer);
    return stats;
}
