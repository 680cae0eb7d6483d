// Four rays per step in the fixed-point form of render/march_fast_fixed.h, in WebAssembly SIMD128:
// the fast march of the WebAssembly build. The set-up is the portable march's double arithmetic
// per ray; the march steps the four lanes together and, like the SSE2 march, goes on checking a
// lane after it has ended (that can only flag a ray needlessly).
#include <wasm_simd128.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "render/march_fast.h"
#include "render/march_fast_fixed.h"

namespace {

// rint(v / K) mod 2^32 for |v| < 2^26.
inline std::uint32_t ToFixed(double v) {
    return static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(v + kFixedMagic));
}

struct FourRays {
    static constexpr int kLanes = 4;

    // A group ready to march: lanes at the second sample, as March reads them.
    struct Start {
        v128_t u, v, stepU, stepV;
        v128_t ground;   // all ones in a ground lane
        v128_t inRange;  // all ones where the fixed-point bound holds
    };

    static void SetUp(const ViewRay* rays, int groups, MarchOrigin origin, Start* starts,
                      bool* marched) {
        const double t = origin.t;
        const std::uint32_t offset = static_cast<std::uint32_t>(kLaneOffset);
        for (int i = 0; i < groups; ++i) {
            alignas(16) std::uint32_t u[kLanes], v[kLanes], stepU[kLanes], stepV[kLanes];
            alignas(16) std::int32_t ground[kLanes], inRange[kLanes];
            bool any = false;
            for (int j = 0; j < kLanes; ++j) {
                const ViewRay& ray = rays[i * kLanes + j];
                const bool isGround = static_cast<std::int8_t>(ray.zRounded) < 0;
                any = any || isGround;
                ground[j] = isGround ? -1 : 0;
                // In range when |x| and |y| are below kMaxStep * |z| (exact in single; NaN fails).
                const float limit = std::fabs(ray.z) * static_cast<float>(kMaxStep);
                inRange[j] = std::fabs(ray.x) < limit && std::fabs(ray.y) < limit ? -1 : 0;
                const double r = 1.0 / static_cast<double>(ray.z);
                const double dx = static_cast<double>(ray.x) * r;
                const double dy = static_cast<double>(ray.y) * r;
                stepU[j] = ToFixed(dx);
                stepV[j] = ToFixed(dy);
                // The first sample is skipped (it cannot hit): the column moves on to the second
                // sample's, the row stays one step behind, as the march adds the row step first.
                u[j] = ToFixed(t * dx + origin.columnPos) + offset + stepU[j];
                v[j] = ToFixed(t * dy + origin.rowPos) + offset + stepV[j];
            }
            marched[i] = any;
            starts[i] = {wasm_v128_load(u),     wasm_v128_load(v),      wasm_v128_load(stepU),
                         wasm_v128_load(stepV), wasm_v128_load(ground), wasm_v128_load(inRange)};
        }
    }

    static unsigned March(const Start& start, const std::uint8_t* cells, std::uint32_t* out) {
        const v128_t zero = wasm_i32x4_splat(0);
        const v128_t nearMask = wasm_i32x4_splat(kNearMask);
        const v128_t rowMask = wasm_i32x4_splat(0xFF00);
        const v128_t eight = wasm_i32x4_splat(8);
        const v128_t active = wasm_v128_and(start.ground, start.inRange);
        v128_t u = start.u;
        v128_t v = start.v;
        v128_t done = wasm_v128_not(active);
        v128_t nearSeen = zero;
        v128_t g = zero;
        v128_t levelLess1 = wasm_i32x4_splat(kFirstLevelLess1);
        // Four samples between tests: 32 samples in all, and the last level, 0, ends every lane.
        for (;;) {
            for (int j = 0; j < 4; ++j) {
                v = wasm_i32x4_add(v, start.stepV);
                const v128_t index = wasm_v128_or(wasm_u32x4_shr(u, 24),
                                                  wasm_v128_and(wasm_u32x4_shr(v, 16), rowMask));
                nearSeen = wasm_v128_or(
                    nearSeen, wasm_v128_or(wasm_i32x4_eq(wasm_v128_and(u, nearMask), zero),
                                           wasm_i32x4_eq(wasm_v128_and(v, nearMask), zero)));
                u = wasm_i32x4_add(u, start.stepU);
                const v128_t cell = wasm_i32x4_make(cells[wasm_u32x4_extract_lane(index, 0)],
                                                    cells[wasm_u32x4_extract_lane(index, 1)],
                                                    cells[wasm_u32x4_extract_lane(index, 2)],
                                                    cells[wasm_u32x4_extract_lane(index, 3)]);
                g = wasm_v128_bitselect(g, cell, done);
                done = wasm_v128_or(done, wasm_i32x4_gt(cell, levelLess1));
                levelLess1 = wasm_i32x4_sub(levelLess1, eight);
            }
            if (wasm_i32x4_all_true(done)) {
                break;
            }
        }

        const v128_t grey =
            wasm_v128_or(wasm_v128_or(g, wasm_i32x4_shl(g, 8)), wasm_i32x4_shl(g, 16));
        const v128_t groundWord =
            wasm_v128_or(grey, wasm_i32x4_splat(static_cast<std::int32_t>(kGroundBase)));
        const v128_t words = wasm_v128_bitselect(
            groundWord, wasm_i32x4_splat(static_cast<std::int32_t>(kSkyWord)), start.ground);
        // Ray k of the group goes to out[3 - k].
        wasm_v128_store(out, wasm_i32x4_shuffle(words, words, 3, 2, 1, 0));

        const v128_t redo = wasm_v128_or(wasm_v128_and(nearSeen, active),
                                         wasm_v128_andnot(start.ground, start.inRange));
        return wasm_i32x4_bitmask(redo);
    }
};

}  // namespace

std::int32_t MarchRaysFastSimd128(const ViewRay* rays, std::int32_t count,
                                  const std::uint8_t* cells, MarchOrigin origin,
                                  std::uint32_t* framebuffer) {
    return MarchInChunks<FourRays>(rays, count, cells, origin, framebuffer);
}
