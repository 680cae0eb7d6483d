// Samples that cannot hit, passed over unread by every fast march, and why that keeps the words.
//
// Contents: the proof (below); the runs, their bounds and the samples' levels (kSkipRun,
// kLastSkippable, kClearableRuns, SampleLevelLess1, RunLevelLess1); a block's path (GroupPath,
// PathOfLanes, PathIsNarrow); the window look-ups along it (RunWalk, StartRuns, RunIsClear,
// RunsOneByOne); the count of clear samples (ClearSamples) and the skip every march takes for a
// block (SkipOfBlock, ChunkSkips). The fixed-point lanes and their bound B are
// render/march_fast_fixed.h's.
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
// shorter than 2^29 (i1 <= 30), so its cells are counted exactly mod 256. When there are at most
// 8 on both axes they lie in one window of side 2, 4 or 8, and when that window's maximum is below
// the level of sample i1, the lowest of the run, no ray of the block can hit at any of these
// samples, whichever way its values round: they need no near check. The look-ups of one walk
// along the path share one reach, e + i*f at the last sample i that any of them may pass over
// (27 for runs of four, as the run that holds sample 31 is never clear; at most 30 for single
// samples), which holds at every sample before it. Runs of four are tested first, then,
// where it pays, single samples after the last clear run. A skip of m samples moves the lanes by
// m*D, exactly where m steps leave them, so every later sample is as if the skipped ones had
// been read, and the bound above (counted in steps) still holds. The last sample, at level 0, is
// never passed over (no maximum is below 0), so a march still ends by its 33rd sample.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

#include "render/march_fast_fixed.h"
#include "terrain/map.h"

inline constexpr int kSkipRun = 4;  // samples in a run, one round
// The last sample that can be passed over, counted from the second: the next is at level 0.
inline constexpr int kLastSkippable = 30;
// The runs of kSkipRun samples that can be clear: the one that holds sample 31 never is.
inline constexpr int kClearableRuns = (kLastSkippable + 1) / kSkipRun;

// The level of sample i, counted from the second, less 1: every march compares cells with it.
constexpr std::int32_t SampleLevelLess1(int i) {
    return kFirstLevelLess1 - 8 * i;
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

// The level of the lowest sample of run j of kSkipRun samples, less 1.
constexpr std::int32_t RunLevelLess1(int j) {
    return SampleLevelLess1(kSkipRun * j + kSkipRun - 1);
}

// How a march tests the runs of a walk: Clear(runs) has bit j set where run j is clear, for every
// run that can be clear, reading kTests window maxima; single samples are tested after the last
// clear run when kSingles. This form tests them one by one, then single samples.
struct RunsOneByOne {
    static constexpr int kTests = kClearableRuns;
    static constexpr bool kSingles = true;
    static unsigned Clear(const RunWalk& runs) {
        unsigned clear = 0;
        for (int j = 0; j < kClearableRuns; ++j) {
            clear |= unsigned{RunIsClear(runs, j, RunLevelLess1(j))} << j;
        }
        return clear;
    }
};

// How many samples from the second on no ray of the path can hit, as the window maxima prove it
// (0 for a path that is not narrow): whole runs of kSkipRun first, tested as `Runs` tests them,
// then single samples. At most 31, as the last sample always hits. `tests` gets the count of
// window maxima read.
template <class Runs = RunsOneByOne>
inline int ClearSamples(const GroupPath& path, const WindowMaxima& maxima, std::int64_t& tests) {
    if (!PathIsNarrow(path)) {
        return 0;
    }
    unsigned clear = 0;
    const RunWalk runs = StartRuns(path, maxima, 0, kSkipRun, kClearableRuns * kSkipRun - 1);
    if (runs.highest != nullptr) {
        clear = Runs::Clear(runs);
        tests += Runs::kTests;
    }
    const int passed = kSkipRun * std::countr_one(clear);
    if (!Runs::kSingles) {
        return passed;
    }
    unsigned single = 0;
    const RunWalk singles =
        StartRuns(path, maxima, passed, 1, std::min(passed + kSkipRun - 1, kLastSkippable));
    if (singles.highest != nullptr) {
        for (int j = 0; j < kSkipRun; ++j) {
            single |= unsigned{RunIsClear(singles, j, SampleLevelLess1(passed + j))} << j;
        }
        tests += kSkipRun;
    }
    return passed + std::countr_one(single);
}

// The skip of a block of up to eight rays, in whatever form its march holds their lanes: how many
// samples from the second on none of the rays set in `lanes` (not 0), whose path is `path`, can
// hit, with the runs tested as `Runs` tests them; adds them to `found`. The march then moves each
// ray's lanes on by that many steps. Finding them costs about as much for eight rays as for one.
template <class Runs = RunsOneByOne>
inline int SkipOfBlock(const GroupPath& path, unsigned lanes, const WindowMaxima& maxima,
                       ChunkSkips& found) {
    const std::int64_t tests = found.tests;
    const int skipped = ClearSamples<Runs>(path, maxima, found.tests);
    // Only a block that read window maxima counts towards whether looking pays.
    found.skips += skipped;
    found.blocks += found.tests != tests;
    found.samples += std::int64_t{skipped} * std::popcount(lanes);
    return skipped;
}
