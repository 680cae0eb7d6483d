// Four rays per step in the fixed-point form of render/march_fast_fixed.h, for processors
// without AVX2. Laid out like render/march_fast_avx2.cpp, at half the width.
#include <emmintrin.h>

#include <algorithm>

#include "render/march_fast_loop.h"

namespace {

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

// a * b mod 2^32 in each lane, from the two 64-bit products SSE2 has.
inline __m128i MultiplyLanes(__m128i a, __m128i b) {
    const __m128i even = _mm_mul_epu32(a, b);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

// GroundWord of each lane's cell value g (below 256): g * kGreyStep as three shifted copies, as
// SSE2 has no 32-bit multiply.
inline __m128i GroundWords(__m128i g) {
    static_assert(kGreyStep == 0x010101u, "the grey repeats the cell in three bytes");
    const __m128i grey = _mm_or_si128(_mm_or_si128(g, _mm_slli_epi32(g, 8)), _mm_slli_epi32(g, 16));
    return _mm_add_epi32(grey, _mm_set1_epi32(static_cast<int>(kGroundBase)));
}

constexpr int kLanes = 4;

// A group of four rays ready to march: lanes at the first sample not passed over, as the march
// reads them.
struct GroupStart {
    __m128i u, v, stepU, stepV;
    __m128i ground;        // all ones in a ground lane
    __m128i inRange;       // all ones where the fixed-point bound holds
    std::int32_t skipped;  // samples passed over from the second on
};

// The frame's origin in both lanes.
struct Origin2 {
    __m128d t, column, row;
};

// Converts rays[0..4) to fixed point. Returns false (and sets up nothing) when all are sky.
inline bool SetUpGroup(const ViewRay* rays, const Origin2& o, GroupStart& start) {
    const float* p = reinterpret_cast<const float*>(rays);
    __m128 x = _mm_loadu_ps(p);
    __m128 z = _mm_loadu_ps(p + 4);
    __m128 y = _mm_loadu_ps(p + 8);
    __m128 w = _mm_loadu_ps(p + 12);
    _MM_TRANSPOSE4_PS(x, z, y, w);

    // Ground when the low byte of zRounded is negative.
    start.ground = _mm_srai_epi32(_mm_slli_epi32(_mm_castps_si128(w), 24), 31);
    if (_mm_movemask_epi8(start.ground) == 0) {
        return false;
    }
    // In range when |x| and |y| are below kMaxStep * |z| (exact in single; NaN fails).
    const __m128 sign = _mm_set1_ps(-0.0f);
    const __m128 limit =
        _mm_mul_ps(_mm_andnot_ps(sign, z), _mm_set1_ps(static_cast<float>(kMaxStep)));
    start.inRange = _mm_castps_si128(_mm_and_ps(_mm_cmplt_ps(_mm_andnot_ps(sign, x), limit),
                                                _mm_cmplt_ps(_mm_andnot_ps(sign, y), limit)));
    __m128d dx[2], dy[2], u[2], v[2];
    for (int h = 0; h < 2; ++h) {
        const __m128 xs = h == 0 ? x : _mm_movehl_ps(x, x);
        const __m128 ys = h == 0 ? y : _mm_movehl_ps(y, y);
        const __m128 zs = h == 0 ? z : _mm_movehl_ps(z, z);
        const __m128d r = _mm_div_pd(_mm_set1_pd(1.0), _mm_cvtps_pd(zs));
        const __m128d ddx = _mm_mul_pd(_mm_cvtps_pd(xs), r);
        const __m128d ddy = _mm_mul_pd(_mm_cvtps_pd(ys), r);
        u[h] = ToFixed(_mm_add_pd(_mm_mul_pd(o.t, ddx), o.column));
        v[h] = ToFixed(_mm_add_pd(_mm_mul_pd(o.t, ddy), o.row));
        dx[h] = ToFixed(ddx);
        dy[h] = ToFixed(ddy);
    }
    start.stepU = LowWords(dx[0], dx[1]);
    start.stepV = LowWords(dy[0], dy[1]);
    // The first sample is skipped (it cannot hit): the column moves on to the second sample's,
    // the row stays one step behind, as the march adds the row step before reading.
    const __m128i offset = _mm_set1_epi32(kLaneOffset);
    start.u = _mm_add_epi32(_mm_add_epi32(LowWords(u[0], u[1]), offset), start.stepU);
    start.v = _mm_add_epi32(_mm_add_epi32(LowWords(v[0], v[1]), offset), start.stepV);
    return true;
}

// The four cells at `index`, through memory and a general register.
inline __m128i ReadCells(const std::uint8_t* cells, __m128i index) {
    alignas(16) std::uint32_t at[kLanes];
    _mm_store_si128(reinterpret_cast<__m128i*>(at), index);
    // NOTE: without this barrier the compiler extracts the indices one by one from the vector.
    __asm__ volatile("" : : "m"(at) : "memory");
    const std::uint32_t bytes = std::uint32_t{cells[at[0]]} | std::uint32_t{cells[at[1]]} << 8 |
                                std::uint32_t{cells[at[2]]} << 16 |
                                std::uint32_t{cells[at[3]]} << 24;
    const __m128i zero = _mm_setzero_si128();
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(bytes)), zero),
                              zero);
}

// The march state of one group; see FourRays::MarchGroup.
// nearSeen: all ones once a sample of the lane was near (SSE2 has no unsigned minimum).
// hit: the index of the cell each lane hit, kept when kCells.
struct Lanes {
    __m128i u, v, done, nearSeen, g, hit;
};

// One sample of every lane, at the level `levelLess1` + 1.
template <bool kCells>
inline void Sample(Lanes& s, __m128i stepU, __m128i stepV, __m128i levelLess1,
                   const std::uint8_t* cells) {
    const __m128i nearMask = _mm_set1_epi32(kNearMask);
    const __m128i zero = _mm_setzero_si128();
    s.v = _mm_add_epi32(s.v, stepV);
    const __m128i index = _mm_or_si128(
        _mm_srli_epi32(s.u, 24), _mm_and_si128(_mm_srli_epi32(s.v, 16), _mm_set1_epi32(0xFF00)));
    // Lanes that have ended go on being checked: that can only send a ray back to the
    // reference needlessly, and costs less than masking.
    s.nearSeen =
        _mm_or_si128(s.nearSeen, _mm_or_si128(_mm_cmpeq_epi32(_mm_and_si128(s.u, nearMask), zero),
                                              _mm_cmpeq_epi32(_mm_and_si128(s.v, nearMask), zero)));
    s.u = _mm_add_epi32(s.u, stepU);
    const __m128i cell = ReadCells(cells, index);
    s.g = Select(s.done, s.g, cell);
    if constexpr (kCells) {
        s.hit = Select(s.done, s.hit, index);
    }
    s.done = _mm_or_si128(s.done, _mm_cmpgt_epi32(cell, levelLess1));
}

// Moves the lanes of the set-up groups starts[0..groups) past the samples their active lanes
// cannot hit, two groups at a time; returns what it passed over.
ChunkSkips SkipPairs(GroupStart* starts, const bool* marched, int groups,
                     const WindowMaxima& maxima) {
    ChunkSkips found;
    for (int i = 0; i < groups; i += 2) {
        const int pair = std::min(2, groups - i);
        alignas(16) std::uint32_t u[2 * kLanes] = {}, v[2 * kLanes] = {};
        alignas(16) std::uint32_t stepU[2 * kLanes] = {}, stepV[2 * kLanes] = {};
        unsigned lanes = 0;
        for (int h = 0; h < pair; ++h) {
            const GroupStart& start = starts[i + h];
            if (!marched[i + h]) {
                continue;
            }
            _mm_store_si128(reinterpret_cast<__m128i*>(u + kLanes * h), start.u);
            _mm_store_si128(reinterpret_cast<__m128i*>(v + kLanes * h), start.v);
            _mm_store_si128(reinterpret_cast<__m128i*>(stepU + kLanes * h), start.stepU);
            _mm_store_si128(reinterpret_cast<__m128i*>(stepV + kLanes * h), start.stepV);
            const __m128i active = _mm_and_si128(start.ground, start.inRange);
            lanes |= static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(active)))
                     << (kLanes * h);
        }
        if (lanes == 0) {
            continue;
        }
        const int skipped =
            SkipOfBlock(PathOfLanes(u, v, stepU, stepV, lanes), lanes, maxima, found);
        const __m128i by = _mm_set1_epi32(skipped);
        for (int h = 0; h < pair; ++h) {
            GroupStart& start = starts[i + h];
            if (!marched[i + h]) {
                continue;
            }
            start.u = _mm_add_epi32(start.u, MultiplyLanes(by, start.stepU));
            start.v = _mm_add_epi32(start.v, MultiplyLanes(by, start.stepV));
            start.skipped = skipped;
        }
    }
    return found;
}

// The four-lane march in the form MarchInChunks drives.
struct FourRays {
    static constexpr int kLanes = 4;
    static constexpr int kSkipPays = 6;
    using Start = GroupStart;

    static ChunkSkips SetUp(const ViewRay* rays, int groups, MarchOrigin origin,
                            const WindowMaxima* maxima, Start* starts, bool* marched) {
        const Origin2 o{_mm_set1_pd(origin.t), _mm_set1_pd(origin.columnPos),
                        _mm_set1_pd(origin.rowPos)};
        for (int i = 0; i < groups; ++i) {
            marched[i] = SetUpGroup(rays + i * kLanes, o, starts[i]);
            starts[i].skipped = 0;
        }
        return maxima == nullptr ? ChunkSkips{} : SkipPairs(starts, marched, groups, *maxima);
    }

    // Marches one set-up group and writes the word of its ray j to out[PixelOfRay(j, 4)], and
    // when kCells its hit cell to outCells[PixelOfRay(j, 4)]. Returns the lanes whose words must
    // come from the reference march, one bit per ray.
    template <bool kCells>
    static unsigned MarchGroup(const Start& start, const std::uint8_t* cells, std::uint32_t* out,
                               std::uint16_t* outCells) {
        const __m128i active = _mm_and_si128(start.ground, start.inRange);
        const __m128i eight = _mm_set1_epi32(8);
        const __m128i zero = _mm_setzero_si128();
        Lanes s{start.u, start.v, _mm_xor_si128(active, _mm_set1_epi32(-1)), zero, zero, zero};
        // Four samples between tests, and the last level, 0, ends every lane.
        __m128i levelLess1 = _mm_set1_epi32(SampleLevelLess1(start.skipped));
        for (;;) {
            for (int j = 0; j < 4; ++j) {
                Sample<kCells>(s, start.stepU, start.stepV, levelLess1, cells);
                levelLess1 = _mm_sub_epi32(levelLess1, eight);
            }
            if (_mm_movemask_epi8(s.done) == 0xFFFF) {
                break;
            }
        }

        const __m128i words =
            Select(start.ground, GroundWords(s.g), _mm_set1_epi32(static_cast<int>(kSkyWord)));
        constexpr int kMirror = _MM_SHUFFLE(PixelOfRay(3, kLanes), PixelOfRay(2, kLanes),
                                            PixelOfRay(1, kLanes), PixelOfRay(0, kLanes));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi32(words, kMirror));
        if constexpr (kCells) {
            // Each index sign-extended from its low 16 bits packs to those bits exactly.
            const __m128i hit = _mm_shuffle_epi32(_mm_and_si128(start.ground, s.hit), kMirror);
            const __m128i wide = _mm_srai_epi32(_mm_slli_epi32(hit, 16), 16);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(outCells), _mm_packs_epi32(wide, wide));
        }

        const __m128i redo = _mm_or_si128(_mm_and_si128(s.nearSeen, active),
                                          _mm_andnot_si128(start.inRange, start.ground));
        return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(redo)));
    }
};

}  // namespace

MarchStats MarchRaysFastSse2(const ViewRay* rays, std::int32_t count, const HeightMap& map,
                             MarchOrigin origin, std::uint32_t* framebuffer,
                             std::uint16_t* hitCells) {
    return MarchInChunks<FourRays>(rays, count, map, origin, framebuffer, hitCells);
}
