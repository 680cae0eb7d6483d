// One ray at a time in the fixed-point form of render/march_fast_fixed.h, in plain C++: the fast
// march for processors that have neither AVX2 nor SSE2. The set-up is the same double arithmetic
// as the vector marches'. A ray is flagged exactly when a sample it reads up to its hit is near:
// it stops at its first near sample, and it is not checked after its hit.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "render/march_fast_loop.h"

namespace {

constexpr std::uint32_t kFraction = static_cast<std::uint32_t>(kNearMask);

// rint(v / K) mod 2^32 for |v| < 2^26.
inline std::uint32_t ToFixed(double v) {
    return static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(v + kFixedMagic));
}

struct OneRay {
    static constexpr int kLanes = 1;
    static constexpr int kSkipPays = 8;

    // A ray ready to march: at the first sample not passed over, as March reads it.
    struct Start {
        std::uint32_t u, v, stepU, stepV;
        bool inRange;          // whether the fixed-point bound holds
        std::int32_t skipped;  // samples passed over from the second on
    };

    static ChunkSkips SetUp(const ViewRay* rays, int groups, MarchOrigin origin,
                            const WindowMaxima* maxima, Start* starts, bool* marched) {
        const double t = origin.t;
        for (int i = 0; i < groups; ++i) {
            const ViewRay& ray = rays[i];
            marched[i] = IsGroundRay(ray);
            // In range when |x| and |y| are below kMaxStep * |z| (exact in single; NaN fails).
            const float limit = std::fabs(ray.z) * static_cast<float>(kMaxStep);
            const double r = 1.0 / static_cast<double>(ray.z);
            const double dx = static_cast<double>(ray.x) * r;
            const double dy = static_cast<double>(ray.y) * r;
            Start& start = starts[i];
            start.inRange = std::fabs(ray.x) < limit && std::fabs(ray.y) < limit;
            start.stepU = ToFixed(dx);
            start.stepV = ToFixed(dy);
            // The first sample is skipped (it cannot hit): the column moves on to the second
            // sample's, the row stays one step behind, as the march adds the row step first.
            const std::uint32_t offset = static_cast<std::uint32_t>(kLaneOffset);
            start.u = ToFixed(t * dx + origin.columnPos) + offset + start.stepU;
            start.v = ToFixed(t * dy + origin.rowPos) + offset + start.stepV;
            start.skipped = 0;
        }
        ChunkSkips found;
        for (int i = 0; maxima != nullptr && i < groups; i += 8) {
            SkipBlock(starts + i, marched + i, std::min(8, groups - i), *maxima, found);
        }
        return found;
    }

    // Moves rays starts[0..rays) past the samples none of the marched ones can hit; adds them to
    // `found`.
    static void SkipBlock(Start* starts, const bool* marched, int rays, const WindowMaxima& maxima,
                          ChunkSkips& found) {
        std::uint32_t u[8] = {}, v[8] = {}, stepU[8] = {}, stepV[8] = {};
        unsigned lanes = 0;
        for (int j = 0; j < rays; ++j) {
            const Start& start = starts[j];
            u[j] = start.u;
            v[j] = start.v;
            stepU[j] = start.stepU;
            stepV[j] = start.stepV;
            lanes |= unsigned{marched[j] && start.inRange} << j;
        }
        if (lanes == 0) {
            return;
        }
        const int skipped =
            SkipOfBlock(PathOfLanes(u, v, stepU, stepV, lanes), lanes, maxima, found);
        for (int j = 0; j < rays; ++j) {
            Start& start = starts[j];
            start.u += static_cast<std::uint32_t>(skipped) * start.stepU;
            start.v += static_cast<std::uint32_t>(skipped) * start.stepV;
            start.skipped = skipped;
        }
    }

    // A group of one ray: its word and, when kCells, its hit cell, or 1 when it is left to the
    // reference march.
    template <bool kCells>
    static unsigned MarchGroup(const Start& start, const std::uint8_t* cells, std::uint32_t* out,
                               std::uint16_t* outCell) {
        if (!start.inRange) {
            return 1;
        }
        std::uint32_t u = start.u;
        std::uint32_t v = start.v;
        const std::uint32_t stepU = start.stepU;
        const std::uint32_t stepV = start.stepV;
        const std::int32_t firstLess1 = SampleLevelLess1(start.skipped);
        std::uint32_t g = 0;
        std::uint32_t at = 0;  // the index of the last cell read
        bool wasNear = false;
        // One sample at the level `levelLess1` + 1: false when the ray hits or is near.
        const auto sample = [&](std::int32_t levelLess1) {
            v += stepV;
            // A near sample sends the ray to the reference march at once. The test and its
            // branch, almost never taken, cost less than keeping a flag.
            if ((u & kFraction) == 0 || (v & kFraction) == 0) {
                wasNear = true;
                return false;
            }
            const std::uint32_t index = (u >> 24) | ((v >> 16) & 0xFF00u);
            u += stepU;
            at = index;
            g = cells[index];
            return static_cast<std::int32_t>(g) <= levelLess1;
        };
        // Four samples a round; the last level, 0, ends every ray.
        for (std::int32_t levelLess1 = firstLess1;; levelLess1 -= 32) {
            if (!sample(levelLess1) || !sample(levelLess1 - 8) || !sample(levelLess1 - 16) ||
                !sample(levelLess1 - 24)) {
                break;
            }
        }
        if (wasNear) {
            return 1;
        }
        *out = GroundWord(g);
        if constexpr (kCells) {
            *outCell = static_cast<std::uint16_t>(at);
        }
        return 0;
    }
};

}  // namespace

MarchStats MarchRaysFastPortable(const ViewRay* rays, std::int32_t count, const HeightMap& map,
                                 MarchOrigin origin, std::uint32_t* framebuffer,
                                 std::uint16_t* hitCells) {
    return MarchInChunks<OneRay>(rays, count, map, origin, framebuffer, hitCells);
}
