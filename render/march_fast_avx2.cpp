// Eight rays per step in the fixed-point form of render/march_fast_fixed.h, cells read by one
// 32-bit gather. Only the functions here are compiled for AVX2 (target attribute, not a file
// flag), so no shared inline code built for AVX2 can end up on a processor without it.
#include <immintrin.h>

#include <cstddef>
#include <cstring>

#include "render/march_fast.h"
#include "render/march_fast_fixed.h"
#include "terrain/map.h"

#define FLYOVER_AVX2 __attribute__((target("avx2")))

namespace {

static_assert(sizeof(ViewRay) == 16 && offsetof(ViewRay, x) == 0 && offsetof(ViewRay, z) == 4 &&
                  offsetof(ViewRay, y) == 8 && offsetof(ViewRay, zRounded) == 12,
              "the loads below read a ViewRay as four 32-bit words");

// A gather reads four bytes at each index, so it reads a copy of the cells with room after it.
alignas(64) std::uint8_t paddedCells[kMapCells + 32];

// Low 32-bit words of four doubles each, as eight words: lo's four, then hi's four.
FLYOVER_AVX2 inline __m256i LowWords(__m256d lo, __m256d hi) {
    const __m256i pick = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
    const __m256i a = _mm256_permutevar8x32_epi32(_mm256_castpd_si256(lo), pick);
    const __m256i b = _mm256_permutevar8x32_epi32(_mm256_castpd_si256(hi), pick);
    return _mm256_blend_epi32(a, b, 0xF0);
}

// rint(v / K) mod 2^32 for |v| < 2^26, in the low word of each lane.
FLYOVER_AVX2 inline __m256d ToFixed(__m256d v) {
    return _mm256_add_pd(_mm256_mul_pd(v, _mm256_set1_pd(kFixedOne)), _mm256_set1_pd(kRoundMagic));
}

FLYOVER_AVX2 inline __m256d InStepRange(__m256d d) {
    const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), d);
    return _mm256_cmp_pd(magnitude, _mm256_set1_pd(kMaxStep), _CMP_LE_OQ);
}

// Marches rays[0..8) and writes their words to out[7], out[6], ..., out[0]. Returns the lanes
// whose words must come from the reference march, one bit per ray.
FLYOVER_AVX2 unsigned MarchGroup(const ViewRay* rays, MarchOrigin origin, std::uint32_t* out) {
    const float* p = reinterpret_cast<const float*>(rays);
    const __m256 r04 = _mm256_loadu2_m128(p + 16, p);
    const __m256 r15 = _mm256_loadu2_m128(p + 20, p + 4);
    const __m256 r26 = _mm256_loadu2_m128(p + 24, p + 8);
    const __m256 r37 = _mm256_loadu2_m128(p + 28, p + 12);
    const __m256 t0 = _mm256_unpacklo_ps(r04, r15);
    const __m256 t1 = _mm256_unpackhi_ps(r04, r15);
    const __m256 t2 = _mm256_unpacklo_ps(r26, r37);
    const __m256 t3 = _mm256_unpackhi_ps(r26, r37);
    const __m256 x = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 z = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 y = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256i rounded = _mm256_castps_si256(_mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2)));

    // Ground when the low byte of zRounded is negative.
    const __m256i ground = _mm256_srai_epi32(_mm256_slli_epi32(rounded, 24), 31);
    const __m256i sky = _mm256_set1_epi32(static_cast<int>(kSkyWord));
    if (_mm256_testz_si256(ground, ground)) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), sky);
        return 0;
    }

    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d t = _mm256_set1_pd(origin.t);
    const __m256d column = _mm256_set1_pd(origin.columnPos);
    const __m256d row = _mm256_set1_pd(origin.rowPos);
    __m256d dx[2], dy[2], u[2], v[2], valid[2];
    for (int h = 0; h < 2; ++h) {
        const __m128 xs = h == 0 ? _mm256_castps256_ps128(x) : _mm256_extractf128_ps(x, 1);
        const __m128 ys = h == 0 ? _mm256_castps256_ps128(y) : _mm256_extractf128_ps(y, 1);
        const __m128 zs = h == 0 ? _mm256_castps256_ps128(z) : _mm256_extractf128_ps(z, 1);
        const __m256d r = _mm256_div_pd(one, _mm256_cvtps_pd(zs));
        const __m256d ddx = _mm256_mul_pd(_mm256_cvtps_pd(xs), r);
        const __m256d ddy = _mm256_mul_pd(_mm256_cvtps_pd(ys), r);
        valid[h] = _mm256_and_pd(InStepRange(ddx), InStepRange(ddy));
        u[h] = ToFixed(_mm256_add_pd(_mm256_mul_pd(t, ddx), column));
        v[h] = ToFixed(_mm256_add_pd(_mm256_mul_pd(t, ddy), row));
        dx[h] = ToFixed(ddx);
        dy[h] = ToFixed(ddy);
    }
    const __m256i inRange = LowWords(valid[0], valid[1]);
    const __m256i active = _mm256_and_si256(ground, inRange);
    const __m256i stepU = LowWords(dx[0], dx[1]);
    const __m256i stepV = LowWords(dy[0], dy[1]);
    // The first sample is skipped (it cannot hit): start at the second.
    const __m256i offset = _mm256_set1_epi32(kLaneOffset);
    __m256i au = _mm256_add_epi32(_mm256_add_epi32(LowWords(u[0], u[1]), offset), stepU);
    __m256i av = _mm256_add_epi32(_mm256_add_epi32(LowWords(v[0], v[1]), offset), stepV);

    const __m256i nearMask = _mm256_set1_epi32(kNearMask);
    const __m256i rowMask = _mm256_set1_epi32(0xFF00);
    const __m256i byteMask = _mm256_set1_epi32(0xFF);
    const __m256i levelStep = _mm256_set1_epi32(8);
    const int* base = reinterpret_cast<const int*>(paddedCells);
    __m256i levelM1 = _mm256_set1_epi32(kFirstLevelM1);
    __m256i done = _mm256_xor_si256(active, _mm256_set1_epi32(-1));
    __m256i nearest = _mm256_set1_epi32(-1);  // smallest fraction field seen, unsigned
    __m256i g = _mm256_setzero_si256();
    for (;;) {
        av = _mm256_add_epi32(av, stepV);
        const __m256i index = _mm256_or_si256(_mm256_srli_epi32(au, 24),
                                              _mm256_and_si256(_mm256_srli_epi32(av, 16), rowMask));
        const __m256i fraction =
            _mm256_min_epu32(_mm256_and_si256(au, nearMask), _mm256_and_si256(av, nearMask));
        nearest = _mm256_min_epu32(nearest, _mm256_or_si256(fraction, done));
        au = _mm256_add_epi32(au, stepU);
        const __m256i cell = _mm256_and_si256(_mm256_i32gather_epi32(base, index, 1), byteMask);
        g = _mm256_blendv_epi8(cell, g, done);
        done = _mm256_or_si256(done, _mm256_cmpgt_epi32(cell, levelM1));
        if (_mm256_testc_si256(done, _mm256_set1_epi32(-1))) {
            break;
        }
        levelM1 = _mm256_sub_epi32(levelM1, levelStep);
    }

    const __m256i grey =
        _mm256_or_si256(_mm256_or_si256(g, _mm256_slli_epi32(g, 8)), _mm256_slli_epi32(g, 16));
    const __m256i groundWord =
        _mm256_or_si256(grey, _mm256_set1_epi32(static_cast<int>(kGroundBase)));
    const __m256i words = _mm256_blendv_epi8(sky, groundWord, ground);
    const __m256i reversed = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                        _mm256_permutevar8x32_epi32(words, reversed));

    const __m256i nearLanes =
        _mm256_and_si256(_mm256_cmpeq_epi32(nearest, _mm256_setzero_si256()), active);
    const __m256i redo = _mm256_or_si256(nearLanes, _mm256_andnot_si256(inRange, ground));
    return static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(redo)));
}

}  // namespace

FLYOVER_AVX2 void MarchRaysFastAvx2(const ViewRay* rays, std::int32_t count,
                                    const std::uint8_t* cells, MarchOrigin origin,
                                    std::uint32_t* framebuffer) {
    if (!OriginInFixedRange(origin)) {
        MarchRaysSimple(rays, count, cells, origin, framebuffer);
        fastMarchRedoCount = count;
        return;
    }
    std::memcpy(paddedCells, cells, kMapCells);
    std::int32_t redos = 0;
    std::int32_t k = 0;
    for (; k + 8 <= count; k += 8) {
        unsigned lanes = MarchGroup(rays + k, origin, framebuffer + (count - 8 - k));
        while (lanes != 0) {
            const int j = __builtin_ctz(lanes);
            lanes &= lanes - 1;
            framebuffer[count - 1 - (k + j)] = MarchRaySimple(rays[k + j], cells, origin);
            ++redos;
        }
    }
    for (; k < count; ++k, ++redos) {
        framebuffer[count - 1 - k] = MarchRaySimple(rays[k], cells, origin);
    }
    fastMarchRedoCount = redos;
}
