// Four rays per step in the fixed-point form of render/march_fast_fixed.h, for processors
// without AVX2; SSE2 has no gather, so the four cells are read one by one.
#include <emmintrin.h>

#include <cstddef>

#include "render/march_fast.h"
#include "render/march_fast_fixed.h"

namespace {

static_assert(sizeof(ViewRay) == 16 && offsetof(ViewRay, x) == 0 && offsetof(ViewRay, z) == 4 &&
                  offsetof(ViewRay, y) == 8 && offsetof(ViewRay, zRounded) == 12,
              "the loads below read a ViewRay as four 32-bit words");

// Low 32-bit words of two doubles each: lo's two, then hi's two.
inline __m128i LowWords(__m128d lo, __m128d hi) {
    return _mm_castps_si128(
        _mm_shuffle_ps(_mm_castpd_ps(lo), _mm_castpd_ps(hi), _MM_SHUFFLE(2, 0, 2, 0)));
}

// rint(v / K) mod 2^32 for |v| < 2^26, in the low word of each lane.
inline __m128d ToFixed(__m128d v) {
    return _mm_add_pd(v, _mm_set1_pd(kFixedMagic));
}

inline __m128i Select(__m128i mask, __m128i ifSet, __m128i ifClear) {
    return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, ifClear));
}

// Marches rays[0..4) and writes their words to out[3], ..., out[0]. Returns the lanes whose
// words must come from the reference march, one bit per ray.
unsigned MarchGroup(const ViewRay* rays, const std::uint8_t* cells, MarchOrigin origin,
                    std::uint32_t* out) {
    const float* p = reinterpret_cast<const float*>(rays);
    __m128 x = _mm_loadu_ps(p);
    __m128 z = _mm_loadu_ps(p + 4);
    __m128 y = _mm_loadu_ps(p + 8);
    __m128 w = _mm_loadu_ps(p + 12);
    _MM_TRANSPOSE4_PS(x, z, y, w);
    const __m128i rounded = _mm_castps_si128(w);

    // Ground when the low byte of zRounded is negative.
    const __m128i ground = _mm_srai_epi32(_mm_slli_epi32(rounded, 24), 31);
    const __m128i sky = _mm_set1_epi32(static_cast<int>(kSkyWord));
    if (_mm_movemask_epi8(ground) == 0) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), sky);
        return 0;
    }

    const __m128d one = _mm_set1_pd(1.0);
    const __m128d t = _mm_set1_pd(origin.t);
    const __m128d column = _mm_set1_pd(origin.columnPos);
    const __m128d row = _mm_set1_pd(origin.rowPos);
    __m128d dx[2], dy[2], u[2], v[2];
    for (int h = 0; h < 2; ++h) {
        const __m128 xs = h == 0 ? x : _mm_movehl_ps(x, x);
        const __m128 ys = h == 0 ? y : _mm_movehl_ps(y, y);
        const __m128 zs = h == 0 ? z : _mm_movehl_ps(z, z);
        const __m128d r = _mm_div_pd(one, _mm_cvtps_pd(zs));
        const __m128d ddx = _mm_mul_pd(_mm_cvtps_pd(xs), r);
        const __m128d ddy = _mm_mul_pd(_mm_cvtps_pd(ys), r);
        u[h] = ToFixed(_mm_add_pd(_mm_mul_pd(t, ddx), column));
        v[h] = ToFixed(_mm_add_pd(_mm_mul_pd(t, ddy), row));
        dx[h] = ToFixed(ddx);
        dy[h] = ToFixed(ddy);
    }
    // In range when |x| and |y| are below kMaxStep * |z| (exact in single; NaN fails).
    const __m128 sign = _mm_set1_ps(-0.0f);
    const __m128 limit =
        _mm_mul_ps(_mm_andnot_ps(sign, z), _mm_set1_ps(static_cast<float>(kMaxStep)));
    const __m128i inRange = _mm_castps_si128(_mm_and_ps(
        _mm_cmplt_ps(_mm_andnot_ps(sign, x), limit), _mm_cmplt_ps(_mm_andnot_ps(sign, y), limit)));
    const __m128i active = _mm_and_si128(ground, inRange);
    const __m128i stepU = LowWords(dx[0], dx[1]);
    const __m128i stepV = LowWords(dy[0], dy[1]);
    // The first sample is skipped (it cannot hit): start at the second.
    const __m128i offset = _mm_set1_epi32(kLaneOffset);
    __m128i au = _mm_add_epi32(_mm_add_epi32(LowWords(u[0], u[1]), offset), stepU);
    __m128i av = _mm_add_epi32(_mm_add_epi32(LowWords(v[0], v[1]), offset), stepV);

    const __m128i nearMask = _mm_set1_epi32(kNearMask);
    const __m128i rowMask = _mm_set1_epi32(0xFF00);
    const __m128i zero = _mm_setzero_si128();
    __m128i levelM1 = _mm_set1_epi32(kFirstLevelM1);
    __m128i done = _mm_xor_si128(active, _mm_set1_epi32(-1));
    __m128i nearLanes = zero;
    __m128i g = zero;
    for (;;) {
        av = _mm_add_epi32(av, stepV);
        const __m128i index =
            _mm_or_si128(_mm_srli_epi32(au, 24), _mm_and_si128(_mm_srli_epi32(av, 16), rowMask));
        const __m128i near = _mm_or_si128(_mm_cmpeq_epi32(_mm_and_si128(au, nearMask), zero),
                                          _mm_cmpeq_epi32(_mm_and_si128(av, nearMask), zero));
        nearLanes = _mm_or_si128(nearLanes, _mm_andnot_si128(done, near));
        au = _mm_add_epi32(au, stepU);
        const __m128i cell =
            _mm_setr_epi32(cells[_mm_extract_epi16(index, 0)], cells[_mm_extract_epi16(index, 2)],
                           cells[_mm_extract_epi16(index, 4)], cells[_mm_extract_epi16(index, 6)]);
        g = Select(done, g, cell);
        done = _mm_or_si128(done, _mm_cmpgt_epi32(cell, levelM1));
        if (_mm_movemask_epi8(done) == 0xFFFF) {
            break;
        }
        levelM1 = _mm_sub_epi32(levelM1, _mm_set1_epi32(8));
    }

    const __m128i grey = _mm_or_si128(_mm_or_si128(g, _mm_slli_epi32(g, 8)), _mm_slli_epi32(g, 16));
    const __m128i groundWord = _mm_or_si128(grey, _mm_set1_epi32(static_cast<int>(kGroundBase)));
    const __m128i words = Select(ground, groundWord, sky);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_shuffle_epi32(words, _MM_SHUFFLE(0, 1, 2, 3)));

    const __m128i redo = _mm_or_si128(nearLanes, _mm_andnot_si128(inRange, ground));
    return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(redo)));
}

}  // namespace

void MarchRaysFastSse2(const ViewRay* rays, std::int32_t count, const std::uint8_t* cells,
                       MarchOrigin origin, std::uint32_t* framebuffer) {
    if (!OriginInFixedRange(origin)) {
        MarchRaysSimple(rays, count, cells, origin, framebuffer);
        fastMarchRedoCount.store(count, std::memory_order_relaxed);
        return;
    }
    std::int32_t redos = 0;
    std::int32_t k = 0;
    for (; k + 4 <= count; k += 4) {
        unsigned lanes = MarchGroup(rays + k, cells, origin, framebuffer + (count - 4 - k));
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
    fastMarchRedoCount.store(redos, std::memory_order_relaxed);
}
