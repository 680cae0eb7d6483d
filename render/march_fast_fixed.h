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
// Samples that cannot hit are passed over unread, as the window maxima (terrain/map.h) prove
// it. Count a ray's read samples i = 0, 1, ..., 31 from the second, at level 248 - 8i; the march
// reads its column lane C + i*DC and its row lane R + i*DR (R is the row of the second sample,
// one step ahead of the lane the march holds). Take a lane value L of sample i. Its reference
// value lies within B < 18 K of L - K * (2^23 + 32), and the cell the reference reads, that
// value rounded, is the whole part of a value at most 18 K from the reference value plus 1/2
// (just below it at a tie): so that cell is bits 24..31 of some value in [L - 64 K, L], near or
// not. A block of rays is narrow when each of its marched rays differs from one of them, the
// base, by at most e in both start lanes and f in both steps (as signed 32-bit differences, with
// |DC|, |DR| < 2^26, e < 2^26, f < 2^21); then every lane value of every marched ray at sample i
// lies within e + i*f of the base's, mod 2^32. For samples i0 .. i1 the base moves one way on
// each axis, so every cell the reference march can read at them lies, on each axis, among the
// cells of the arc from the base's lowest lane less e + i1*f + 64 K to its highest plus e + i1*f:
// shorter than 2^29 (i1 <= 30), so its cells are counted exactly mod 256. One reach serves every
// run of a walk: the one at the last sample any of them may pass over. When there are at most 8 on both
// axes they lie in one window of side 2, 4 or 8, and when that window's maximum is below the
// level of sample i1, the lowest of the run, no ray of the block can hit at any of these samples,
// whichever way its values round: they need no near check. Runs of four are tested first, then,
// where it pays, single samples after the last clear run. A skip of m samples moves the lanes by
// m*D, exactly where m steps leave them, so every later sample is as if the skipped ones had
// been read, and the bound above (counted in steps) still holds. The last sample, at level 0, is
// never passed over (no maximum is below 0), so a march still ends by its 33rd sample.
//
// All of this assumes double arithmetic in its default mode, rounding to nearest without
// flushing denormals (the SSE unit on x86, the processor's own floating point elsewhere), which
// nothing here changes.
#pragma once

#include <algorithm>
#include <bit>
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
// A chunk in this many looks for samples to pass over even when the one before did not pay: odd,
// so that over the frame these chunks fall at every place across its rows.
inline constexpr int kProbeChunks = 33;
inline constexpr int kSkipRun = 4;  // samples in a run, one round
// The last sample that can be passed over, counted from the second: the next is at level 0.
inline constexpr int kLastSkippable = 30;
// The runs of kSkipRun samples that can be clear: the one that holds sample 31 never is.
inline constexpr int kClearableRuns = (kLastSkippable + 1) / kSkipRun;

// The index of the lowest set bit of `lanes`, which is not 0.
inline int LowestLane(unsigned lanes) {
    return __builtin_ctz(lanes);
}

// The path of a block of rays for the skip: its base ray's lanes at the second sample (the row's
// as read, one step ahead of the march's lane) and steps, and how far every other marched ray of
// the block may be from it: within reach + i * stepReach, i steps on.
struct GroupPath {
    std::uint32_t u, v, stepU, stepV;
    std::uint32_t reach, stepReach;
};

// |value| as a signed 32-bit number, in unsigned arithmetic (2^31 stays 2^31).
inline std::uint32_t Magnitude(std::uint32_t value) {
    return static_cast<std::int32_t>(value) < 0 ? 0u - value : value;
}

// Whether the skip's bounds hold for `path` (see above).
inline bool PathIsNarrow(const GroupPath& path) {
    return Magnitude(path.stepU) < (1u << 26) && Magnitude(path.stepV) < (1u << 26) &&
           path.reach < (1u << 26) && path.stepReach < (1u << 21);
}

// The window look-ups for runs of samples along a path: the lanes of the first run's lowest
// corner, what they move by from one run to the next, and the windows that hold a run (null when
// none is wide enough).
struct RunWalk {
    std::uint32_t column, row;
    std::uint32_t stepColumn, stepRow;
    const std::uint8_t* highest;
};

// On one axis: the lowest lane that holds a cell the reference march can read at the run of
// `length` samples from sample `first`, for a path whose rays lie within `reach` of `lane`.
inline std::uint32_t RunLow(std::uint32_t lane, std::uint32_t step, std::uint32_t first,
                            std::uint32_t length, std::uint32_t reach) {
    const std::uint32_t lowest = static_cast<std::int32_t>(step) < 0 ? first + length - 1 : first;
    return lane + lowest * step - reach - 2 * kNearHalfWidth;
}

// The runs of `length` samples from sample `first` on, of which none after sample `last` can be
// clear. Needs PathIsNarrow.
inline RunWalk StartRuns(const GroupPath& path, const WindowMaxima& maxima, std::uint32_t first,
                         std::uint32_t length, std::uint32_t last) {
    // The reach at the last sample that counts holds at every sample before it.
    const std::uint32_t reach = path.reach + last * path.stepReach;
    const std::uint32_t span =
        (length - 1) * std::max(Magnitude(path.stepU), Magnitude(path.stepV)) + 2 * reach +
        2 * kNearHalfWidth;
    // The lanes from a run's lowest up to `span` above it hold every cell the run can read: at
    // most span / 2^24 + 2 of them on each axis.
    const std::uint32_t cells = (span >> 24) + 2;
    static_assert(kWindowSides == 3 && kWindowSide[0] == 2 && kWindowSide[2] == 8, "2, 4, 8");
    const std::uint8_t* highest = cells <= 2   ? maxima.highest[0]
                                  : cells <= 4 ? maxima.highest[1]
                                  : cells <= 8 ? maxima.highest[2]
                                               : nullptr;
    return {RunLow(path.u, path.stepU, first, length, reach),
            RunLow(path.v, path.stepV, first, length, reach), length * path.stepU,
            length * path.stepV, highest};
}

// Whether the window maxima prove that no ray of the walk's path hits at its run j, all of whose
// samples are above `lowestLess1`. Without a branch, so that runs can be tested side by side.
inline bool RunIsClear(const RunWalk& walk, std::uint32_t j, std::int32_t lowestLess1) {
    const std::uint32_t column = (walk.column + j * walk.stepColumn) >> 24;
    const std::uint32_t row = (walk.row + j * walk.stepRow) >> 24;
    return walk.highest[(row << 8) | column] <= lowestLess1;
}

// The path of the lanes set in `lanes` (not 0) of a block held as the marches hold it: column
// lanes `u` and row lanes `v` at the second sample, the row's one step behind, and their steps.
inline GroupPath PathOfLanes(const std::uint32_t* u, const std::uint32_t* v,
                             const std::uint32_t* stepU, const std::uint32_t* stepV,
                             unsigned lanes) {
    const int base = LowestLane(lanes);
    GroupPath path{u[base], v[base] + stepV[base], stepU[base], stepV[base], 0, 0};
    for (; lanes != 0; lanes &= lanes - 1) {
        const int j = LowestLane(lanes);
        path.reach =
            std::max({path.reach, Magnitude(u[j] - path.u), Magnitude(v[j] + stepV[j] - path.v)});
        path.stepReach = std::max(
            {path.stepReach, Magnitude(stepU[j] - path.stepU), Magnitude(stepV[j] - path.stepV)});
    }
    return path;
}

// What the set-up of a chunk passed over: for the blocks of rays that read window maxima
// (`blocks` of them) the sum of their skips, and for MarchStats the samples passed over, one per
// ray, and the window maxima read.
struct ChunkSkips {
    std::int64_t skips = 0;
    std::int32_t blocks = 0;
    std::int64_t samples = 0;
    std::int64_t tests = 0;
};

// How many samples from the second on no ray of the path can hit, as the window maxima prove it
// (0 for a path that is not narrow): whole runs of kSkipRun first, then single samples. At most
// 31, as the last sample always hits. `tests` gets the count of window maxima read.
inline int ClearSamples(const GroupPath& path, const WindowMaxima& maxima, std::int64_t& tests) {
    if (!PathIsNarrow(path)) {
        return 0;
    }
    constexpr int kRuns = kClearableRuns;
    unsigned clear = 0;
    const RunWalk runs = StartRuns(path, maxima, 0, kSkipRun, kRuns * kSkipRun - 1);
    if (runs.highest != nullptr) {
        for (int j = 0; j < kRuns; ++j) {
            const std::int32_t lowestLess1 = kFirstLevelLess1 - 8 * (kSkipRun * j + kSkipRun - 1);
            clear |= unsigned{RunIsClear(runs, j, lowestLess1)} << j;
        }
        tests += kRuns;
    }
    const int passed = kSkipRun * std::countr_one(clear);
    unsigned single = 0;
    const RunWalk singles =
        StartRuns(path, maxima, passed, 1, std::min(passed + kSkipRun - 1, kLastSkippable));
    if (singles.highest != nullptr) {
        for (int j = 0; j < kSkipRun; ++j) {
            single |= unsigned{RunIsClear(singles, j, kFirstLevelLess1 - 8 * (passed + j))} << j;
        }
        tests += kSkipRun;
    }
    return passed + std::countr_one(single);
}

// Moves the rays of a block of up to eight, held as arrays of lanes as the marches hold them,
// past the samples none of the rays set in `lanes` can hit; returns how many, and adds them to
// `found`. Finding them costs about as much for eight rays as for one.
inline int SkipClearSamples(std::uint32_t* u, std::uint32_t* v, const std::uint32_t* stepU,
                            const std::uint32_t* stepV, unsigned lanes, const WindowMaxima& maxima,
                            ChunkSkips& found) {
    if (lanes == 0) {
        return 0;
    }
    const std::int64_t tests = found.tests;
    const int skipped = ClearSamples(PathOfLanes(u, v, stepU, stepV, lanes), maxima, found.tests);
    // Only a block that read window maxima counts towards whether looking pays.
    found.skips += skipped;
    found.blocks += found.tests != tests;
    found.samples += std::int64_t{skipped} * std::popcount(lanes);
    for (int j = 0; j < 8; ++j) {
        u[j] += static_cast<std::uint32_t>(skipped) * stepU[j];
        v[j] += static_cast<std::uint32_t>(skipped) * stepV[j];
    }
    return skipped;
}

// Whether the frame's origin lies within the range the bound holds for.
inline bool OriginInFixedRange(const MarchOrigin& origin) {
    return std::fabs(origin.t) <= kMaxT && std::fabs(origin.columnPos) <= kMaxPosition &&
           std::fabs(origin.rowPos) <= kMaxPosition;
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
//   kSkipPays: the samples a block of rays must pass over, on average, to pay for looking;
//   SetUp(rays, groups, origin, maxima, starts, marched): sets up rays[0 .. groups * kLanes),
//     clears marched[i] when every ray of group i is sky and, unless `maxima` is null, moves
//     each marched group past the samples it cannot hit (Start::skipped of them); returns what
//     it passed over;
//   March(start, cells, out): writes the group's words to out[kLanes - 1], ..., out[0] and
//     returns the lanes whose words must come from the reference march, one bit per ray.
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
    bool skip = true;
    std::int32_t k = 0;
    for (int chunk = 0; k + kLanes <= count; ++chunk) {
        const int groups = std::min<std::int32_t>(kChunkGroups, (count - k) / kLanes);
        // Looking for samples to pass over costs about as much as Group::kSkipPays of them, so it
        // is done only while the chunk before passed over more than that a block, and in every
        // kProbeChunks-th chunk, to notice when it starts to pay again. Either way the words are
        // the same.
        skip = skip || chunk % kProbeChunks == 0;
        const ChunkSkips found =
            Group::SetUp(rays + k, groups, origin, skip ? &map.maxima : nullptr, starts, marched);
        stats.skipped += found.samples;
        stats.windowTests += found.tests;
        skip = skip && found.skips > std::int64_t{Group::kSkipPays} * found.blocks;
        for (int i = 0; i < groups; ++i, k += kLanes) {
            std::uint32_t* out = framebuffer + (count - kLanes - k);
            if (!marched[i]) {
                std::fill_n(out, kLanes, kSkyWord);
                continue;
            }
            const unsigned lanes = Group::March(starts[i], cells, out);
            stats.remarched += RemarchLanes(lanes, rays, k, count, cells, origin, framebuffer);
        }
    }
    stats.remarched += MarchRestReference(rays, k, count, cells, origin, framebuffer);
    return stats;
}
