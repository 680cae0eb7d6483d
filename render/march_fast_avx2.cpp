// Eight rays per step in the fixed-point form of render/march_fast_fixed.h. Only the functions
// here are compiled for AVX2 (target attribute, not a file flag), so no shared inline code built
// for AVX2 can end up on a processor without it.
#include <immintrin.h>

#include "render/march_fast_loop.h"

#define FLYOVER_AVX2 __attribute__((target("avx2")))

namespace {

constexpr int kLanes = 8;

// A group of eight rays ready to march: lanes at the first sample not passed over, as the march
// reads them.
struct GroupStart {
    __m256i u, v, stepU, stepV;
    __m256i ground;        // all ones in a ground lane
    __m256i inRange;       // all ones where the fixed-point bound holds
    std::int32_t skipped;  // samples passed over from the second on
};

// The low 32-bit words of lo = rays (0, 1, 4, 5) and hi = rays (2, 3, 6, 7), in ray order.
FLYOVER_AVX2 inline __m256i LowWords(__m256d lo, __m256d hi) {
    return _mm256_castps_si256(
        _mm256_shuffle_ps(_mm256_castpd_ps(lo), _mm256_castpd_ps(hi), _MM_SHUFFLE(2, 0, 2, 0)));
}

// rint(v / K) mod 2^32 for |v| < 2^26, in the low word of each lane.
FLYOVER_AVX2 inline __m256d ToFixed(__m256d v) {
    return _mm256_add_pd(v, _mm256_set1_pd(kFixedMagic));
}

// The frame's origin in every lane.
struct Origin4 {
    __m256d t, column, row;
};

// Four rays in double and then in fixed point (in the low word of each lane).
struct Half {
    __m256d dx, dy, u, v;
};
FLYOVER_AVX2 __attribute__((always_inline)) inline Half SetUpHalf(__m128 x, __m128 y, __m128 z,
                                                                  const Origin4& o) {
    const __m256d r = _mm256_div_pd(_mm256_set1_pd(1.0), _mm256_cvtps_pd(z));
    const __m256d dx = _mm256_mul_pd(_mm256_cvtps_pd(x), r);
    const __m256d dy = _mm256_mul_pd(_mm256_cvtps_pd(y), r);
    return {ToFixed(dx), ToFixed(dy), ToFixed(_mm256_add_pd(_mm256_mul_pd(o.t, dx), o.column)),
            ToFixed(_mm256_add_pd(_mm256_mul_pd(o.t, dy), o.row))};
}

// Converts rays[0..8) to fixed point. Returns false (and sets up nothing) when all are sky.
FLYOVER_AVX2 __attribute__((always_inline)) inline bool SetUpGroup(const ViewRay* rays,
                                                                   const Origin4& o,
                                                                   GroupStart& start) {
    // Loaded as rays (0, 1, 4, 5) in the low half and (2, 3, 6, 7) in the high half, the order
    // in which LowWords puts them back in sequence.
    const float* p = reinterpret_cast<const float*>(rays);
    const __m256 r02 = _mm256_loadu2_m128(p + 8, p);
    const __m256 r13 = _mm256_loadu2_m128(p + 12, p + 4);
    const __m256 r46 = _mm256_loadu2_m128(p + 24, p + 16);
    const __m256 r57 = _mm256_loadu2_m128(p + 28, p + 20);
    const __m256 t0 = _mm256_unpacklo_ps(r02, r13);
    const __m256 t1 = _mm256_unpackhi_ps(r02, r13);
    const __m256 t2 = _mm256_unpacklo_ps(r46, r57);
    const __m256 t3 = _mm256_unpackhi_ps(r46, r57);
    const __m256 x = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 z = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 y = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256i rounded = _mm256_castps_si256(_mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2)));

    // Ground when the low byte of zRounded is negative.
    const __m256i ground = _mm256_srai_epi32(_mm256_slli_epi32(rounded, 24), 31);
    if (_mm256_testz_si256(ground, ground)) {
        return false;
    }
    // In range when |x| and |y| are below kMaxStep * |z| (exact in single; NaN fails).
    const __m256 sign = _mm256_set1_ps(-0.0f);
    const __m256 limit =
        _mm256_mul_ps(_mm256_andnot_ps(sign, z), _mm256_set1_ps(static_cast<float>(kMaxStep)));
    const __m256 inRange =
        _mm256_and_ps(_mm256_cmp_ps(_mm256_andnot_ps(sign, x), limit, _CMP_LT_OQ),
                      _mm256_cmp_ps(_mm256_andnot_ps(sign, y), limit, _CMP_LT_OQ));
    start.ground = _mm256_permute4x64_epi64(ground, _MM_SHUFFLE(3, 1, 2, 0));
    start.inRange = _mm256_permute4x64_epi64(_mm256_castps_si256(inRange), _MM_SHUFFLE(3, 1, 2, 0));

    const Half lo = SetUpHalf(_mm256_castps256_ps128(x), _mm256_castps256_ps128(y),
                              _mm256_castps256_ps128(z), o);
    const Half hi = SetUpHalf(_mm256_extractf128_ps(x, 1), _mm256_extractf128_ps(y, 1),
                              _mm256_extractf128_ps(z, 1), o);
    start.stepU = LowWords(lo.dx, hi.dx);
    start.stepV = LowWords(lo.dy, hi.dy);
    // The first sample is skipped (it cannot hit): the column moves on to the second sample's,
    // the row stays one step behind, as the march adds the row step before reading.
    const __m256i offset = _mm256_set1_epi32(kLaneOffset);
    start.u = _mm256_add_epi32(_mm256_add_epi32(LowWords(lo.u, hi.u), offset), start.stepU);
    start.v = _mm256_add_epi32(_mm256_add_epi32(LowWords(lo.v, hi.v), offset), start.stepV);
    return true;
}

// The eight cells at `index`, loaded one by one: a gather is slower than eight loads on many
// processors, and single loads never read past the 65,536 cells. The indices go through memory
// (two of them through a general register on x86-64), half of the bytes are combined in a
// general register and half inserted into the vector: that spreads the work over the load
// ports and both kinds of unit.
FLYOVER_AVX2 inline __m256i ReadCells(const std::uint8_t* cells, __m256i index) {
    alignas(32) std::uint32_t at[kLanes];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
    // NOTE: without this barrier the compiler extracts every index with vpextrd, which costs
    // more than the store and the loads.
    __asm__ volatile("" : : "m"(at) : "memory");
#if defined(__x86_64__)
    const auto first = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm256_castsi256_si128(index)));
    const std::uint32_t at0 = static_cast<std::uint32_t>(first);
    const std::uint32_t at1 = static_cast<std::uint32_t>(first >> 32);
#else
    const std::uint32_t at0 = at[0];
    const std::uint32_t at1 = at[1];
#endif
    const std::uint32_t low = std::uint32_t{cells[at0]} | std::uint32_t{cells[at1]} << 8 |
                              std::uint32_t{cells[at[2]]} << 16 | std::uint32_t{cells[at[3]]} << 24;
    __m128i bytes = _mm_cvtsi32_si128(static_cast<int>(low));
    bytes = _mm_insert_epi8(bytes, cells[at[4]], 4);
    bytes = _mm_insert_epi8(bytes, cells[at[5]], 5);
    bytes = _mm_insert_epi8(bytes, cells[at[6]], 6);
    bytes = _mm_insert_epi8(bytes, cells[at[7]], 7);
    return _mm256_cvtepu8_epi32(bytes);
}

// The march state of one group; see EightRays::MarchGroup.
// nearSeen: the smallest fraction field a lane has had, 0 once a sample was near.
// hit: the index of the cell each lane hit, kept when kCells.
struct Lanes {
    __m256i u, v, done, nearSeen, g, hit;
};

// One sample of every lane, at the level `levelLess1` + 1.
template <bool kCells>
FLYOVER_AVX2 __attribute__((always_inline)) inline void Sample(Lanes& s, __m256i stepU,
                                                               __m256i stepV, __m256i levelLess1,
                                                               const std::uint8_t* cells) {
    const __m256i nearMask = _mm256_set1_epi32(kNearMask);
    s.v = _mm256_add_epi32(s.v, stepV);
    const __m256i index =
        _mm256_or_si256(_mm256_srli_epi32(s.u, 24),
                        _mm256_and_si256(_mm256_srli_epi32(s.v, 16), _mm256_set1_epi32(0xFF00)));
    // Smallest fraction field seen, unsigned. Lanes that have ended go on being checked: that
    // can only send a ray back to the reference needlessly, and costs less than masking.
    const __m256i fraction =
        _mm256_min_epu32(_mm256_and_si256(s.u, nearMask), _mm256_and_si256(s.v, nearMask));
    s.nearSeen = _mm256_min_epu32(s.nearSeen, fraction);
    s.u = _mm256_add_epi32(s.u, stepU);
    const __m256i cell = ReadCells(cells, index);
    s.g = _mm256_blendv_epi8(cell, s.g, s.done);
    if constexpr (kCells) {
        s.hit = _mm256_blendv_epi8(index, s.hit, s.done);
    }
    s.done = _mm256_or_si256(s.done, _mm256_cmpgt_epi32(cell, levelLess1));
}

// Each level of the samples from the second on, minus 1, for every lane: up to the last round of
// four a march can start, at the last sample that can be passed over. Every lane has ended at the
// 33rd sample, whose level is 0; the rest of that round cannot change a word.
constexpr int kLevelRows = kLastSkippable + 1 + kSkipRun;
struct LevelTable {
    alignas(32) std::int32_t levelLess1[kLevelRows][kLanes];
};
constexpr LevelTable MakeLevels() {
    LevelTable table{};
    for (int n = 0; n < kLevelRows; ++n) {
        for (int lane = 0; lane < kLanes; ++lane) {
            table.levelLess1[n][lane] = SampleLevelLess1(n);
        }
    }
    return table;
}
constexpr LevelTable kLevels = MakeLevels();

FLYOVER_AVX2 inline __m256i LevelLess1(int n) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(kLevels.levelLess1[n]));
}

// The largest of the eight unsigned lanes of `a` and of `b`: in the low and the high word.
FLYOVER_AVX2 inline std::uint64_t LargestLanes(__m256i a, __m256i b) {
    __m256i m = _mm256_max_epu32(_mm256_permute2x128_si256(a, b, 0x20),
                                 _mm256_permute2x128_si256(a, b, 0x31));
    m = _mm256_max_epu32(m, _mm256_shuffle_epi32(m, _MM_SHUFFLE(1, 0, 3, 2)));
    m = _mm256_max_epu32(m, _mm256_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1)));
    return static_cast<std::uint32_t>(_mm256_extract_epi32(m, 0)) |
           std::uint64_t{static_cast<std::uint32_t>(_mm256_extract_epi32(m, 4))} << 32;
}

// How far each lane of `lanes` is from `base`, as an unsigned size of a signed difference.
FLYOVER_AVX2 inline __m256i Apart(__m256i lanes, std::uint32_t base) {
    return _mm256_abs_epi32(_mm256_sub_epi32(lanes, _mm256_set1_epi32(static_cast<int>(base))));
}

// The path of the lanes set in `active` (`lanes` is its mask, not 0): PathOfLanes of
// render/march_fast_skip.h with the reaches found in the vector unit.
FLYOVER_AVX2 inline GroupPath PathOfGroup(const GroupStart& start, __m256i active, unsigned lanes) {
    const __m256i row = _mm256_add_epi32(start.v, start.stepV);
    alignas(32) std::uint32_t u[kLanes], v[kLanes], stepU[kLanes], stepV[kLanes];
    _mm256_store_si256(reinterpret_cast<__m256i*>(u), start.u);
    _mm256_store_si256(reinterpret_cast<__m256i*>(v), row);
    _mm256_store_si256(reinterpret_cast<__m256i*>(stepU), start.stepU);
    _mm256_store_si256(reinterpret_cast<__m256i*>(stepV), start.stepV);
    const int base = LowestLane(lanes);
    const __m256i reach =
        _mm256_and_si256(_mm256_max_epu32(Apart(start.u, u[base]), Apart(row, v[base])), active);
    const __m256i stepReach = _mm256_and_si256(
        _mm256_max_epu32(Apart(start.stepU, stepU[base]), Apart(start.stepV, stepV[base])), active);
    const std::uint64_t largest = LargestLanes(reach, stepReach);
    return {u[base],
            v[base],
            stepU[base],
            stepV[base],
            static_cast<std::uint32_t>(largest),
            static_cast<std::uint32_t>(largest >> 32)};
}

// The level of the lowest sample of each of the eight runs of four.
struct RunLevels {
    alignas(32) std::int32_t level[kLanes];
};
constexpr RunLevels MakeRunLevels() {
    RunLevels levels{};
    for (int j = 0; j < kLanes; ++j) {
        levels.level[j] = RunLevelLess1(j) + 1;
    }
    return levels;
}
constexpr RunLevels kRunLevels = MakeRunLevels();

// The runs of a walk as the skip tests them here: all eight side by side, a lane each, set where
// the run is clear (the last, samples 28 to 31, never is: its last level is 0), and no single
// samples after them, which would cost more here than they save.
struct RunsSideBySide {
    static_assert(kClearableRuns <= kLanes, "a lane for every run that can be clear");
    static constexpr int kTests = kLanes;
    static constexpr bool kSingles = false;
    FLYOVER_AVX2 static unsigned Clear(const RunWalk& walk) {
        const __m256i runs = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        const __m256i column = _mm256_add_epi32(
            _mm256_set1_epi32(static_cast<int>(walk.column)),
            _mm256_mullo_epi32(runs, _mm256_set1_epi32(static_cast<int>(walk.stepColumn))));
        const __m256i row = _mm256_add_epi32(
            _mm256_set1_epi32(static_cast<int>(walk.row)),
            _mm256_mullo_epi32(runs, _mm256_set1_epi32(static_cast<int>(walk.stepRow))));
        const __m256i index = _mm256_or_si256(
            _mm256_srli_epi32(column, 24),
            _mm256_and_si256(_mm256_srli_epi32(row, 16), _mm256_set1_epi32(0xFF00)));
        const __m256i highest = ReadCells(walk.highest, index);
        const __m256i level = _mm256_load_si256(reinterpret_cast<const __m256i*>(kRunLevels.level));
        return static_cast<unsigned>(
            _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(level, highest))));
    }
};

// Moves the lanes of a set-up group past the samples no active lane can hit.
FLYOVER_AVX2 __attribute__((flatten)) inline void SkipGroup(GroupStart& start,
                                                            const WindowMaxima& maxima,
                                                            ChunkSkips& found) {
    const __m256i active = _mm256_and_si256(start.ground, start.inRange);
    const auto lanes = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(active)));
    if (lanes == 0) {
        return;
    }
    const int n =
        SkipOfBlock<RunsSideBySide>(PathOfGroup(start, active, lanes), lanes, maxima, found);
    const __m256i skipped = _mm256_set1_epi32(n);
    start.u = _mm256_add_epi32(start.u, _mm256_mullo_epi32(skipped, start.stepU));
    start.v = _mm256_add_epi32(start.v, _mm256_mullo_epi32(skipped, start.stepV));
    start.skipped = n;
}

// The eight-lane march in the form MarchInChunks drives. NOTE: the shared loop is compiled
// without AVX2, so it cannot inline functions built for AVX2 (GCC and Clang refuse): SetUp takes
// a whole chunk and MarchGroup a whole group per call, which keeps the calls few.
struct EightRays {
    static constexpr int kLanes = 8;
    static constexpr int kSkipPays = 8;
    using Start = GroupStart;

    FLYOVER_AVX2 static ChunkSkips SetUp(const ViewRay* rays, int groups, MarchOrigin origin,
                                         const WindowMaxima* maxima, Start* starts, bool* marched) {
        const Origin4 o{_mm256_set1_pd(origin.t), _mm256_set1_pd(origin.columnPos),
                        _mm256_set1_pd(origin.rowPos)};
        for (int i = 0; i < groups; ++i) {
            marched[i] = SetUpGroup(rays + i * kLanes, o, starts[i]);
            starts[i].skipped = 0;
        }
        ChunkSkips found;
        for (int i = 0; maxima != nullptr && i < groups; ++i) {
            if (marched[i]) {
                SkipGroup(starts[i], *maxima, found);
            }
        }
        return found;
    }

    // Marches one set-up group and writes the word of its ray j to out[PixelOfRay(j, 8)], and
    // when kCells its hit cell to outCells[PixelOfRay(j, 8)]. Returns the lanes whose words must
    // come from the reference march, one bit per ray.
    template <bool kCells>
    FLYOVER_AVX2 static unsigned MarchGroup(const Start& start, const std::uint8_t* cells,
                                            std::uint32_t* out, std::uint16_t* outCells) {
        const __m256i active = _mm256_and_si256(start.ground, start.inRange);
        const __m256i stepU = start.stepU;
        const __m256i stepV = start.stepV;
        const __m256i ones = _mm256_set1_epi32(-1);
        const __m256i zero = _mm256_setzero_si256();
        Lanes s{start.u, start.v, _mm256_xor_si256(active, ones), ones, zero, zero};
        int n = start.skipped;
        // Four samples between tests (a test and its branch cost about as much as a sample), and
        // the last level, 0, ends every lane by the 32nd.
        for (;; n += 4) {
            Sample<kCells>(s, stepU, stepV, LevelLess1(n), cells);
            Sample<kCells>(s, stepU, stepV, LevelLess1(n + 1), cells);
            Sample<kCells>(s, stepU, stepV, LevelLess1(n + 2), cells);
            Sample<kCells>(s, stepU, stepV, LevelLess1(n + 3), cells);
            if (_mm256_testc_si256(s.done, ones)) {
                break;
            }
        }

        // GroundWord of each lane's cell value.
        const __m256i groundWord = _mm256_add_epi32(
            _mm256_mullo_epi32(s.g, _mm256_set1_epi32(static_cast<int>(kGreyStep))),
            _mm256_set1_epi32(static_cast<int>(kGroundBase)));
        const __m256i sky = _mm256_set1_epi32(static_cast<int>(kSkyWord));
        const __m256i words = _mm256_blendv_epi8(sky, groundWord, start.ground);
        const __m256i mirror =
            _mm256_setr_epi32(PixelOfRay(0, kLanes), PixelOfRay(1, kLanes), PixelOfRay(2, kLanes),
                              PixelOfRay(3, kLanes), PixelOfRay(4, kLanes), PixelOfRay(5, kLanes),
                              PixelOfRay(6, kLanes), PixelOfRay(7, kLanes));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                            _mm256_permutevar8x32_epi32(words, mirror));
        if constexpr (kCells) {
            const __m256i hit =
                _mm256_permutevar8x32_epi32(_mm256_and_si256(start.ground, s.hit), mirror);
            _mm_storeu_si128(
                reinterpret_cast<__m128i*>(outCells),
                _mm_packus_epi32(_mm256_castsi256_si128(hit), _mm256_extracti128_si256(hit, 1)));
        }

        const __m256i wasNear = _mm256_and_si256(_mm256_cmpeq_epi32(s.nearSeen, zero), active);
        const __m256i redo =
            _mm256_or_si256(wasNear, _mm256_andnot_si256(start.inRange, start.ground));
        return static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(redo)));
    }
};

}  // namespace

bool CpuHasAvx2() {
    // The builtin also checks that the operating system saves the 256-bit registers.
    return __builtin_cpu_supports("avx2");
}

MarchStats MarchRaysFastAvx2(const ViewRay* rays, std::int32_t count, const HeightMap& map,
                             MarchOrigin origin, std::uint32_t* framebuffer,
                             std::uint16_t* hitCells) {
    return MarchInChunks<EightRays>(rays, count, map, origin, framebuffer, hitCells);
}
