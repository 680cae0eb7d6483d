// The fast marches against the reference march: the same words for every ray, over random
// flights, poses where rounding ties are everywhere, extreme maps and out-of-range inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "render/camera.h"
#include "render/fpu.h"
#include "render/frame.h"
#include "render/march.h"
#include "render/march_table.h"
#include "render/render_frame.h"
#include "render/view_rays.h"
#include "terrain/height_map.h"
#include "terrain/map.h"
#include "terrain/window_maxima.h"
#include "tests/harness/random.h"

namespace {

// Where the reference march is the software one, some fifteen times slower than the x87 unit,
// the random searches take a share of their cases and each full-frame case one frame; the x86
// builds run them whole.
#ifdef FLYOVER_X86
constexpr int kShare = 1;
constexpr int kFramesPerCase = 2;
#else
constexpr int kShare = 6;
constexpr int kFramesPerCase = 1;
#endif
constexpr std::uint32_t kGuard = 0xA5A5A5A5u;
constexpr std::uint16_t kCellGuard = 0xA5A5u;
constexpr int kGuardWords = 9;
const float kSwingLow = std::bit_cast<float>(0x3EC90FDBu);   // pi/8
const float kSwingHigh = std::bit_cast<float>(0x3F96CBE4u);  // 3pi/8

// The fast marches of the table that this processor runs.
std::vector<MarchEntry> FastMarches() {
    std::vector<MarchEntry> marches;
    for (const MarchEntry& entry : Marches()) {
        if (entry.kind == MarchKind::kFast && entry.runsHere()) {
            marches.push_back(entry);
        }
    }
    return marches;
}

struct Mismatch {
    int count = 0;
    std::string first;
};

// Adds to `result` the entries of `actual` that differ from `expected`, guard entries included,
// naming the first wrong one of all (`what` of `march`, and its ray).
template <class Entry>
bool CountWrong(const std::vector<Entry>& actual, const std::vector<Entry>& expected,
                const char* what, const char* march, const ViewRay* rays, int count,
                MarchOrigin origin, Mismatch& result) {
    bool wrong = false;
    for (int i = 0; i < count + kGuardWords; ++i) {
        if (actual[i] == expected[i]) {
            continue;
        }
        wrong = true;
        if (result.count++ == 0) {
            char text[256];
            const int k = count - 1 - i;
            const ViewRay ray = k >= 0 ? rays[k] : ViewRay{};
            std::snprintf(text, sizeof text,
                          "%s: %s %d is %08X, not %08X; ray x=%a z=%a y=%a zr=%d; "
                          "t=%a column=%a row=%a",
                          march, what, i, unsigned{actual[i]}, unsigned{expected[i]}, ray.x, ray.z,
                          ray.y, ray.zRounded, origin.t, origin.columnPos, origin.rowPos);
            result.first = text;
        }
    }
    return wrong;
}

// Marches `count` rays with the reference and with every one of `variants`, each without hit
// cells and with them; words and cells, including a few guard entries past the end, must agree.
// Adds the rays left to the reference to `redos`. The report names the first wrong entry and
// every march that wrote one.
Mismatch CompareWith(const std::vector<MarchEntry>& variants, const ViewRay* rays, int count,
                     const HeightMap& map, MarchOrigin origin, long long* redos = nullptr) {
    static std::vector<std::uint32_t> expected, actual;
    static std::vector<std::uint16_t> expectedCells, actualCells;
    expected.assign(count + kGuardWords, kGuard);
    expectedCells.assign(count + kGuardWords, kCellGuard);
    MarchRaysReference(rays, count, map, origin, expected.data(), expectedCells.data());
    Mismatch result;
    for (const MarchEntry& variant : variants) {
        actual.assign(count + kGuardWords, kGuard);
        const std::int32_t remarched =
            variant.march(rays, count, map, origin, actual.data(), nullptr).remarched;
        if (redos != nullptr) {
            *redos += remarched;
        }
        bool wrong =
            CountWrong(actual, expected, "word", variant.name, rays, count, origin, result);
        actual.assign(count + kGuardWords, kGuard);
        actualCells.assign(count + kGuardWords, kCellGuard);
        variant.march(rays, count, map, origin, actual.data(), actualCells.data());
        wrong |= CountWrong(actual, expected, "word with cells", variant.name, rays, count, origin,
                            result);
        wrong |= CountWrong(actualCells, expectedCells, "hit cell", variant.name, rays, count,
                            origin, result);
        if (wrong) {
            result.first += std::string{" [wrong: "} + variant.name + "]";
        }
    }
    return result;
}

Mismatch Compare(const ViewRay* rays, int count, const HeightMap& map, MarchOrigin origin,
                 long long* redos = nullptr) {
    return CompareWith(FastMarches(), rays, count, map, origin, redos);
}

#define EXPECT_SAME_WORDS(...)                   \
    do {                                         \
        const Mismatch m = Compare(__VA_ARGS__); \
        EXPECT_EQ(m.count, 0) << m.first;        \
    } while (false)

void RandomDetail(Random& random, DetailImage& detail) {
    // Smooth noise: a few octaves of random lattice values, so neighbouring cells are related as
    // in a photograph; sometimes plain white noise or a small value range instead.
    const std::uint32_t kind = random.Below(4);
    for (int i = 0; i < kMapCells; ++i) {
        detail.cells[i] = static_cast<std::uint8_t>(random.Next());
    }
    if (kind == 0) {
        return;
    }
    std::vector<std::uint8_t> lattice(kMapCells);
    for (auto& cell : lattice) {
        cell = static_cast<std::uint8_t>(random.Next());
    }
    for (int r = 0; r < kMapSide; ++r) {
        for (int c = 0; c < kMapSide; ++c) {
            int sum = 0;
            for (int octave = 3; octave <= 6; ++octave) {
                sum += lattice[((r >> octave) << 8 | (c >> octave)) & 0xFFFF];
            }
            const int value = kind == 1 ? sum / 4 : 1 + (sum / 4) % (kind == 2 ? 16 : 64);
            detail.cells[r * kMapSide + c] = static_cast<std::uint8_t>(value);
        }
    }
}

// A map: synthesized from a random detail image, random low cells that let rays run long, or
// sparse peaks of any height over a floor of 0, which leave most windows low and a few not.
void RandomMap(Random& random, HeightMap& map) {
    const std::uint32_t kind = random.Below(6);
    if (kind == 5) {
        for (auto& cell : map.cells) {
            cell = static_cast<std::uint8_t>(random.Below(128) == 0 ? random.Below(256) : 0);
        }
        FindWindowMaxima(map);
        return;
    }
    if (kind > 0 && kind < 4) {
        static DetailImage detail;
        RandomDetail(random, detail);
        SynthesizeHeightMap(map, detail);
        return;
    }
    const std::uint32_t ceiling = 1 + random.Below(128);
    for (auto& cell : map.cells) {
        cell = static_cast<std::uint8_t>(random.Below(ceiling));
    }
    FindWindowMaxima(map);
}

// A camera anywhere in the flight's range: rowPos out to -2^24, every height from 384 to 4480.
CameraState RandomCamera(Random& random) {
    CameraState camera;
    const double distance = std::exp2(24.0 * random.Unit());
    camera.rowPos = random.Below(8) == 0 ? -0x1p24f : static_cast<float>(-distance);
    camera.columnPos = 0.0f;
    if (random.Below(4) == 0) {
        camera.columnPos = random.Between(-1000.0f, 1000.0f);
    }
    camera.height = random.Below(2) == 0 ? random.Between(384.0f, 4480.0f)
                                         : static_cast<float>(384 + random.Below(4480 - 384 + 1));
    if (random.Below(16) == 0) {
        camera.height = random.Below(2) == 0 ? 384.0f : 4480.0f;
    }
    return camera;
}

void RandomRays(Random& random, std::vector<ViewRay>& table) {
    table.resize(kFramePixels);
    BuildViewRays(table.data(), random.Between(kSwingLow, kSwingHigh),
                  random.Between(kSwingLow, kSwingHigh), random.Between(kSwingLow, kSwingHigh),
                  kFrameWidth, kFrameHeight);
}

// Whole frames along the flight, including its far end at -2^24 and the two extreme maps.
struct FrameCase {
    const char* name;
    int fill;  // -1: synthesized from noise
    float rowPos;
    float bobPhase;
    std::int32_t elapsedMs;
};
const FrameCase kFrameCases[] = {
    {"first frame", -1, 0.0f, 0.0f, 0},
    {"mid flight", -1, -30000.0f, 2.0f, 654321},
    {"low and turned", -1, -1234567.0f, 4.7f, 3000000},
    {"far end", -1, -0x1p24f, 1.0f, 20000000},
    {"high", -1, -0x1p23f, 1.5708f, 9999},
    {"all 0", 0, -5000.0f, 4.7f, 123456},
    {"all 0, far", 0, -0x1p24f, 0.3f, 777777},
    {"all 255", 255, -77.0f, 3.0f, 5555},
};

// The case's map: one filled with its value, or synthesized from a random detail image.
void FillMap(Random& random, const FrameCase& c, HeightMap& map) {
    if (c.fill < 0) {
        static DetailImage detail;
        RandomDetail(random, detail);
        SynthesizeHeightMap(map, detail);
    } else {
        std::fill(std::begin(map.cells), std::end(map.cells), static_cast<std::uint8_t>(c.fill));
        FindWindowMaxima(map);
    }
}

// What only a fuzzer produces: non-finite and huge origins and rays, ground rays with a zero or
// positive z, and steps at the limit of the fixed-point range (64 cells, just inside and exactly
// on it) from origins at and just past the limits of t and the position.
struct OddInputs {
    std::vector<ViewRay> rays;
    std::vector<MarchOrigin> origins;
};
OddInputs MakeOddInputs(Random& random) {
    std::vector<ViewRay> table(kFramePixels);
    BuildViewRays(table.data(), 0.5f, 0.6f, 0.7f, kFrameWidth, kFrameHeight);
    std::vector<ViewRay> rays(table.begin() + 40000, table.begin() + 41000);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float odd[] = {0.0f, -0.0f, nan, inf, -inf, 1e30f, -1e-30f, 3e38f, 1e-45f, 70.0f};
    for (std::size_t i = 0; i < rays.size(); i += 7) {
        ViewRay& ray = rays[i];
        switch (i % 3) {
            case 0:
                ray.z = odd[random.Below(10)];
                break;
            case 1:
                ray.x = odd[random.Below(10)];
                break;
            default:
                ray.y = odd[random.Below(10)];
                break;
        }
        ray.zRounded = static_cast<std::int16_t>(-1 - static_cast<int>(random.Below(200)));
    }
    for (std::size_t i = 3; i < rays.size(); i += 7) {
        ViewRay& ray = rays[i];
        const float limit = 64.0f * std::fabs(ray.z);
        const float step = i % 2 == 0 ? limit : std::nextafter(limit, 0.0f);
        (i % 4 < 2 ? ray.x : ray.y) = i % 3 == 0 ? -step : step;
    }
    const float maxPos = 0x1p25f;
    std::vector<MarchOrigin> origins = {
        {272.0f, 0.0f, -100.5f},
        {nan, 0.0f, 0.0f},
        {inf, 0.0f, 0.0f},
        {272.0f, nan, 0.0f},
        {272.0f, 0.0f, -inf},
        {272.0f, 0x1p30f, 0.0f},
        {272.0f, 0.0f, -0x1p40f},
        {1e9f, 0.0f, 0.0f},
        {-272.0f, 3.25f, maxPos},
        {0.0f, 0.0f, 0.0f},
        {4096.0f, -maxPos, maxPos},
        {-4096.0f, maxPos, -maxPos},
        {std::nextafter(4096.0f, inf), 0.0f, 0.0f},
        {528.0f, std::nextafter(maxPos, inf), -0.5f},
        {528.0f, 0.5f, -std::nextafter(maxPos, inf)},
    };
    return {rays, origins};
}

class FastMarch : public ::testing::Test {
protected:
    void SetUp() override { SetExtendedPrecision(); }
};

TEST_F(FastMarch, SelectedMarchIsTheFastestThatRuns) {
#ifdef FLYOVER_X86
    const MarchEntry* avx2 = FindMarch("avx2");
    ASSERT_NE(avx2, nullptr);
    EXPECT_EQ(SelectMarch(), avx2->runsHere() ? avx2->march : FindMarch("sse2")->march);
#else
    EXPECT_EQ(SelectMarch(), FindMarch("portable")->march);
#endif
}

TEST_F(FastMarch, MatchesTheReferenceOverRandomFlights) {
    // Thousands of frames, each marching a subset of a full table: a random selection (so
    // unrelated rays share a group) or a run of consecutive entries (as the program marches).
    Random random{1};
    static HeightMap map;
    std::vector<ViewRay> table, subset;
    int mismatches = 0;
    long long redos = 0, rays = 0;
    for (int frame = 0; frame < 3000 / kShare && mismatches == 0; ++frame) {
        if (frame % 60 == 0) {
            RandomMap(random, map);
        }
        RandomRays(random, table);
        const MarchOrigin origin = OriginOf(RandomCamera(random));
        const int count = 600 + static_cast<int>(random.Below(200));
        subset.resize(count);
        if (frame % 2 == 0) {
            for (auto& ray : subset) {
                ray = table[random.Below(kFramePixels)];
            }
        } else {
            const std::uint32_t start = random.Below(kFramePixels - count);
            subset.assign(table.begin() + start, table.begin() + start + count);
        }
        const Mismatch m = Compare(subset.data(), count, map, origin, &redos);
        EXPECT_EQ(m.count, 0) << "frame " << frame << ": " << m.first;
        mismatches += m.count;
        rays += count;
    }
    // The fast path must do the work itself: only rays near a rounding boundary and the short
    // tail of a group go back to the reference.
    EXPECT_LT(redos, rays / 50);
}

TEST_F(FastMarch, MatchesTheReferenceOnFullFrames) {
    // Whole frames through RenderFrame: the reference flight, then each fast flight from the same
    // state, frame for frame, without hit cells and with them. The reference's own cells hold the
    // grey of each ground word, and sky has cell 0.
    Random random{2};
    static HeightMap map;
    static std::uint32_t actual[kFramePixels];
    static std::uint16_t actualCells[kFramePixels];
    std::vector<std::uint32_t> expected(kFramesPerCase * kFramePixels);
    std::vector<std::uint16_t> expectedCells(kFramesPerCase * kFramePixels);
    std::vector<ViewRay> table(kFramePixels);
    for (const FrameCase& c : kFrameCases) {
        FillMap(random, c, map);
        const CameraState start{0.0f, c.rowPos, 0.0f, c.bobPhase};
        RenderState reference(table.data(), map, MarchRaysReference, start);
        for (int frame = 0; frame < kFramesPerCase; ++frame) {
            reference.hitCells = expectedCells.data() + frame * kFramePixels;
            RenderFrame(reference, c.elapsedMs + 20 * frame,
                        expected.data() + frame * kFramePixels);
        }
        int unlike = 0;
        for (int i = 0; i < kFramesPerCase * kFramePixels; ++i) {
            const std::uint16_t cell = expectedCells[i];
            unlike +=
                expected[i] == kSkyWord ? cell != 0 : expected[i] != GroundWord(map.cells[cell]);
        }
        EXPECT_EQ(unlike, 0) << c.name << ": reference cells unlike their words";
        for (const MarchEntry& variant : FastMarches()) {
            for (const bool withCells : {false, true}) {
                RenderState fast(table.data(), map, variant.march, start);
                fast.hitCells = withCells ? actualCells : nullptr;
                int mismatches = 0, wrongCells = 0;
                for (int frame = 0; frame < kFramesPerCase; ++frame) {
                    RenderFrame(fast, c.elapsedMs + 20 * frame, actual);
                    for (int i = 0; i < kFramePixels; ++i) {
                        mismatches += expected[frame * kFramePixels + i] != actual[i];
                        wrongCells +=
                            withCells && expectedCells[frame * kFramePixels + i] != actualCells[i];
                    }
                    if (c.fill >= 0) {
                        // Every word is the sky or the one grey, and there is ground in view.
                        const std::uint32_t grey = GroundWord(static_cast<std::uint32_t>(c.fill));
                        int ground = 0, other = 0;
                        for (const std::uint32_t word : actual) {
                            ground += word == grey;
                            other += word != grey && word != kSkyWord;
                        }
                        EXPECT_GT(ground, 0) << c.name;
                        EXPECT_EQ(other, 0) << c.name;
                    }
                }
                const char* with = withCells ? ", with cells" : "";
                EXPECT_EQ(mismatches, 0) << c.name << " (" << variant.name << with << ")";
                EXPECT_EQ(wrongCells, 0) << c.name << " (" << variant.name << with << ")";
            }
        }
    }
}

TEST_F(FastMarch, MatchesTheReferenceWhereTiesAreEverywhere) {
    // Angles at 0 and the camera on half-integers and integers: many rays step by exact
    // fractions of a cell and land exactly on half-integers, where only ties to even decide.
    Random random{3};
    static HeightMap map;
    std::vector<ViewRay> table(kFramePixels);
    BuildViewRays(table.data(), 0.0f, 0.0f, 0.0f, kFrameWidth, kFrameHeight);
    long long redos = 0;
    for (int pose = 0; pose < 24 / kShare; ++pose) {
        RandomMap(random, map);
        const float halfStep = pose % 3 == 0 ? 0.0f : 0.5f;
        CameraState camera;
        camera.columnPos = static_cast<float>(random.Below(512)) - 256.0f + halfStep;
        camera.rowPos = -static_cast<float>(random.Below(1 << 20)) - halfStep;
        camera.height = static_cast<float>(384 + 8 * random.Below(513));
        EXPECT_SAME_WORDS(table.data(), kFramePixels, map, OriginOf(camera), &redos);
    }
    EXPECT_GT(redos, 0);
}

TEST_F(FastMarch, TiesAndNearTiesAtEverySample) {
    // Dyadic rays from a dyadic origin: dx and dy are exact multiples of 1/64, so the sample
    // coordinates fall exactly on half-integers at many samples, and an origin one single step
    // off a half-integer keeps them within 2^-24 of one. Half of all ties round down (to
    // even), so a march that missed even one tie would differ.
    Random random{4};
    static HeightMap map;
    std::vector<ViewRay> rays(4096);
    const float offsets[] = {0.0f, 0x1p-24f, -0x1p-24f, 0x1p-20f};
    int mismatches = 0;
    for (int round = 0; round < 40 / kShare; ++round) {
        RandomMap(random, map);
        for (auto& ray : rays) {
            const float z = -std::ldexp(1.0f, static_cast<int>(random.Below(8)) - 1);
            ray.z = z;
            ray.zRounded = static_cast<std::int16_t>(std::lrint(z));
            ray.x = static_cast<float>(static_cast<int>(random.Below(193)) - 96) / 8.0f;
            ray.y = static_cast<float>(static_cast<int>(random.Below(193)) - 96) / 8.0f;
            if (random.Below(8) == 0) {
                ray.x = 0.0f;
            }
        }
        const float offset = offsets[round % 4];
        const MarchOrigin origin{static_cast<float>(2 + random.Below(527)),
                                 static_cast<float>(random.Below(64)) * 0.5f + 0.5f + offset,
                                 -static_cast<float>(random.Below(4096)) * 0.25f + offset};
        const Mismatch m = Compare(rays.data(), static_cast<int>(rays.size()), map, origin);
        EXPECT_EQ(m.count, 0) << "round " << round << ": " << m.first;
        mismatches += m.count;
        if (mismatches != 0) {
            break;
        }
    }
}

TEST_F(FastMarch, LargestFixedPointDriftNearAHalfInteger) {
    // The step 1/4 + odd * 2^-25 lies exactly half a fixed-point unit between two units, so the
    // fast march's coordinate drifts from the exact one by half a unit per step, the most its
    // step rounding allows. The origin puts the exact coordinate at sample n a few units to
    // either side of a half-integer; the map makes the word tell at which sample the ray
    // crossed it, moving up or down the axis. A window narrower than the drift would give the
    // wrong word; so would samples passed over whose cells are found without the rounding
    // margin on either side.
    Random random{7};
    static HeightMap map;
    std::vector<ViewRay> rays(8);
    int mismatches = 0;
    for (int axis = 0; axis < 2; ++axis) {  // 0: the column drifts, 1: the row drifts
        for (const int direction : {1, -1}) {
            for (int trial = 0; trial < 500 && mismatches == 0; ++trial) {
                const std::uint32_t odd = 2 * random.Below(1u << 21) + 1;
                const float step = 0.25f + static_cast<float>(odd) * 0x1p-25f;
                // The sample, 2..33; often one of the last, where the drift is largest.
                const int n =
                    2 + static_cast<int>(trial % 2 == 0 ? 28 + random.Below(4) : random.Below(32));
                const float t = static_cast<float>(16 + random.Below(513));
                const double delta = (static_cast<double>(random.Below(81)) - 40.0) * 0x1p-25;
                // Steps from the camera to sample n: t to level 256, then n - 1 (column) or n
                // (row).
                const double reach = (static_cast<double>(t) + (axis == 0 ? n - 1 : n)) *
                                     static_cast<double>(step) * direction;
                const double h = std::nearbyint(reach - 0.5 - delta);
                const float drifting = static_cast<float>(h + 0.5 + delta - reach);  // exact
                const float tagging = static_cast<float>(random.Below(4096)) - 2048.0f;
                // Each sample moves one cell along the other axis; the cells past the
                // half-integer, the way the ray goes, name that cell, every other cell is 0.
                std::fill(std::begin(map.cells), std::end(map.cells), std::uint8_t{0});
                for (int across = 0; across < kMapSide; ++across) {
                    for (int past = 1; past <= 20; ++past) {
                        const int along =
                            (static_cast<int>(h) + (direction > 0 ? past : 1 - past)) & 0xFF;
                        const int index = axis == 0 ? across << 8 | along : along << 8 | across;
                        map.cells[index] = static_cast<std::uint8_t>(248 + (across & 7));
                    }
                }
                FindWindowMaxima(map);
                const float x = -step * static_cast<float>(direction);
                const ViewRay ray =
                    axis == 0 ? ViewRay{x, -1.0f, 1.0f, -1} : ViewRay{1.0f, -1.0f, x, -1};
                std::fill(rays.begin(), rays.end(), ray);
                const MarchOrigin origin = axis == 0 ? MarchOrigin{t, drifting, tagging}
                                                     : MarchOrigin{t, tagging, drifting};
                const Mismatch m = Compare(rays.data(), 8, map, origin);
                EXPECT_EQ(m.count, 0) << "axis " << axis << ", direction " << direction
                                      << ", sample " << n << ": " << m.first;
                mismatches += m.count;
            }
        }
    }
}

TEST_F(FastMarch, ALonePeakAtEachSampleJustHitOrJustMissed) {
    // One ray per sample along a column, a row or a diagonal, one cell a sample, over a floor
    // of 0 with one peak in its path: the peak is at sample j, as high as that sample's level
    // (a hit there) or one lower (a miss, and the ray goes on to the floor). The path starts at
    // 16 neighbouring cells, so that the runs a march might pass over begin at every offset
    // from the peak, and cross the map's edge (the paths start near column and row 240 and run
    // 33 cells). A run passed over that holds the hit, by one sample or one level, gives the
    // floor's word instead of the peak's.
    static HeightMap map;
    std::fill(std::begin(map.cells), std::end(map.cells), std::uint8_t{0});
    struct Axis {
        const char* name;
        int column, row;  // cells moved a sample
    };
    const Axis axes[] = {{"column", 1, 0}, {"row", 0, 1}, {"diagonal", -1, 1}};
    constexpr float kT = 16.0f;
    std::vector<ViewRay> rays(9);
    int mismatches = 0;
    for (const Axis& axis : axes) {
        const ViewRay ray{-static_cast<float>(axis.column), -1.0f, -static_cast<float>(axis.row),
                          -1};
        std::fill(rays.begin(), rays.end(), ray);
        // Where the reference march is in software, every third start: still every offset
        // within a run of four.
        for (int start = 0; start < 16; start += kShare == 1 ? 1 : 3) {
            // The column is read at sample n at t + columnPos + n steps, the row one step later;
            // a quarter cell off keeps every sample far from a half-integer.
            const int column0 = (axis.column < 0 ? 16 : 240) + start;
            const int row0 = 240 + start;
            const auto cells = [](int n) { return static_cast<float>(n); };
            const MarchOrigin origin{kT, cells(column0) - kT * cells(axis.column) + 0.25f,
                                     cells(row0) - (kT + 1.0f) * cells(axis.row) + 0.25f};
            for (int j = 1; j <= 32; ++j) {
                const int peak = ((row0 + j * axis.row) & 0xFF) * kMapSide +
                                 ((column0 + j * axis.column) & 0xFF);
                for (const int below : {0, 1}) {
                    map.cells[peak] = static_cast<std::uint8_t>(256 - 8 * j - below);
                    FindWindowMaxima(map);
                    const Mismatch m = Compare(rays.data(), 9, map, origin);
                    EXPECT_EQ(m.count, 0) << axis.name << ", start " << start << ", sample " << j
                                          << (below ? ", missed: " : ", hit: ") << m.first;
                    mismatches += m.count;
                    map.cells[peak] = 0;
                }
            }
            if (mismatches != 0) {
                return;
            }
        }
    }
}

// Steps from the camera to read sample i, counted from the second: the column is read at
// t + 1 + i steps, the row one step later.
double StepsToSample(int axis, double t, int i) {
    return t + 1.0 + i + (axis == 0 ? 0.0 : 1.0);
}

// The map index of the cell `along` on `axis` (0: column, 1: row) and `across` on the other.
int CellIndex(int axis, int along, int across) {
    return axis == 0 ? (across & 0xFF) << 8 | (along & 0xFF)
                     : (along & 0xFF) << 8 | (across & 0xFF);
}

// A ray straight from the camera: `along` cells a step on `axis`, `across` on the other.
ViewRay RayStepping(int axis, float along, float across) {
    return axis == 0 ? ViewRay{-along, -1.0f, -across, -1} : ViewRay{-across, -1.0f, -along, -1};
}

TEST_F(FastMarch, DivergingRaysHitOnlyAtTheLastSamplesThatCanBePassedOver) {
    // Eight rays from one camera whose steps along one axis fan out by 1/256 cell a ray (7/256
    // from the first to the last) and that all step one cell a sample across, over a map of 0
    // with one peak. The last ray, the lowest on that axis, meets the peak at sample 27 (the last
    // of the last run of four that can be clear) or at sample 30 (the last single sample that can
    // be), as high as that sample's level, so it can hit nowhere else before level 0. There it
    // lies just below a half-integer, by half its spread: with the reach of the block taken one
    // step short, the window the skip reads begins a cell past the peak's, the sample is passed
    // over and the ray ends on the floor.
    constexpr float kT = 16.0f;
    constexpr double kFan = 0x1p-8;        // cells a step, from one ray to the next
    constexpr double kBelow = 3.5 * kFan;  // below the half-integer at the hit
    constexpr int kPeakCell = 100;         // on the fanning axis
    static HeightMap map;
    std::vector<ViewRay> rays(8);
    for (const int axis : {0, 1}) {
        for (const double step : {0.0, -0.25}) {  // of the first ray on that axis
            for (const int hit : {27, 30}) {
                const double last = step - 7 * kFan;
                for (int j = 0; j < 8; ++j) {
                    rays[j] = RayStepping(axis, static_cast<float>(step - j * kFan), 1.0f);
                }
                const double steps = StepsToSample(axis, kT, hit);
                const auto along =
                    static_cast<float>(kPeakCell + 0.5 - kBelow - steps * last);  // exact
                const float across = 40.25f;
                const int acrossCell = static_cast<int>(std::lrint(
                    across + StepsToSample(1 - axis, kT, hit)));  // the hit's, on the other axis
                std::fill(std::begin(map.cells), std::end(map.cells), std::uint8_t{0});
                map.cells[CellIndex(axis, kPeakCell, acrossCell)] =
                    static_cast<std::uint8_t>(248 - 8 * hit);
                FindWindowMaxima(map);
                const MarchOrigin origin =
                    axis == 0 ? MarchOrigin{kT, along, across} : MarchOrigin{kT, across, along};
                const Mismatch m = Compare(rays.data(), 8, map, origin);
                EXPECT_EQ(m.count, 0) << (axis == 0 ? "column" : "row") << ", first step " << step
                                      << ", hit at sample " << hit << ": " << m.first;
            }
        }
    }
}

TEST_F(FastMarch, RunsThatSpanOneCellMoreThanAWindowSide) {
    // Eight alike rays over a map of 0 with one peak, stepping along one axis so that a run of
    // four samples spans one cell more than a window's side: 3 cells (a 2x2 window is one too
    // small), 5 (4x4; steps between 1 and 4/3 cell) or 9 (8x8, and no window holds the run). The
    // run's lowest sample lies where its farthest one reads the cell just past the smaller
    // window, and the peak there is as high as that sample's level: a window one side too small
    // passes the hit over. Every run of four that can be clear, each way along each axis.
    struct Span {
        int side;    // the window one too small
        float step;  // cells a sample
    };
    const Span spans[] = {{2, 0.5f}, {4, 1.125f}, {4, 1.25f}, {4, 1.3125f}, {8, 2.5f}};
    constexpr float kT = 16.0f;
    constexpr int kLowCell = 60;  // the cell of the run's lowest sample, on the stepping axis
    static HeightMap map;
    std::vector<ViewRay> rays(8);
    int mismatches = 0;
    for (const Span& span : spans) {
        // Past the cell of the run's lowest sample, the farthest reaches side + 1 cells on: an
        // odd number of 1/32 cells, half way between the least that does and a whole cell, so
        // that no sample is near a half-integer.
        const double reach = 3.0 * span.step;
        const double offset = std::floor(8.0 * (span.side - reach + 1.0)) / 16.0 + 1.0 / 32.0;
        for (const int axis : {0, 1}) {
            for (const int direction : {1, -1}) {
                const double step = direction * static_cast<double>(span.step);
                std::fill(rays.begin(), rays.end(),
                          RayStepping(axis, static_cast<float>(step), 0.0f));
                for (int run = 0; run < 7 && mismatches == 0; ++run) {
                    // The lowest sample is the run's first going up the axis, its last going
                    // down; the farthest is the other end.
                    const int lowest = direction > 0 ? 4 * run : 4 * run + 3;
                    const int farthest = direction > 0 ? 4 * run + 3 : 4 * run;
                    // The sample's coordinate is the lane's less a half: its cell is the whole
                    // part of coordinate + 1/2.
                    const double low = kLowCell + offset - 0.5;
                    const auto along =
                        static_cast<float>(low - StepsToSample(axis, kT, lowest) * step);
                    const int farCell = static_cast<int>(std::floor(low + reach + 0.5));
                    EXPECT_EQ(farCell, kLowCell + span.side);
                    std::fill(std::begin(map.cells), std::end(map.cells), std::uint8_t{0});
                    map.cells[CellIndex(axis, farCell, 200)] =
                        static_cast<std::uint8_t>(248 - 8 * farthest);
                    FindWindowMaxima(map);
                    const float across = 200.25f;
                    const MarchOrigin origin =
                        axis == 0 ? MarchOrigin{kT, along, across} : MarchOrigin{kT, across, along};
                    const Mismatch m = Compare(rays.data(), 8, map, origin);
                    EXPECT_EQ(m.count, 0)
                        << "step " << step << (axis == 0 ? " along the column" : " along the row")
                        << ", hit at sample " << farthest << ": " << m.first;
                    mismatches += m.count;
                }
            }
        }
    }
}

TEST_F(FastMarch, CountsOfSamplesPassedOverAndWindowsRead) {
    // Straight down over a flat map every ray runs to the last level, 0. Over a map of 0 every
    // sample but the last is passed over (the AVX2 march passes over whole runs of four only, so
    // it reads the last run); over a map of 255 none is, and the first sample hits. Every block
    // of eight rays looks up the window maxima once for all of them, for seven runs and four
    // single samples, or for eight runs side by side in the AVX2 march.
    static HeightMap map;
    const std::vector<ViewRay> rays(64, ViewRay{0.0f, -1.0f, 0.0f, -1});
    std::vector<std::uint32_t> words(rays.size());
    const MarchOrigin origin{16.0f, 0.25f, 0.25f};
    for (const std::uint8_t fill : {std::uint8_t{0}, std::uint8_t{255}}) {
        std::fill(std::begin(map.cells), std::end(map.cells), fill);
        FindWindowMaxima(map);
        for (const MarchEntry& variant : FastMarches()) {
            const MarchStats stats =
                variant.march(rays.data(), 64, map, origin, words.data(), nullptr);
            const bool avx2 = variant.lanes == 8;
            const std::int64_t skipped = fill == 0 ? (avx2 ? 28 : 31) : 0;
            EXPECT_EQ(stats.remarched, 0) << variant.name;
            EXPECT_EQ(stats.skipped, 64 * skipped) << variant.name << ", fill " << int{fill};
            if (fill == 0) {
                EXPECT_EQ(stats.windowTests, 64 / 8 * (avx2 ? 8 : 11)) << variant.name;
            }
        }
    }
}

TEST_F(FastMarch, LooksForSamplesToPassOverOnlyWhileItPays) {
    // Over a map of 255 nothing can be passed over: after its first chunk a march stops looking,
    // but for one chunk in 33. Over a map of 0 it looks in every chunk. Either
    // way the words are the reference's.
    static HeightMap map;
    const int count = 64 * 256;
    const std::vector<ViewRay> rays(count, ViewRay{0.0f, -1.0f, 0.0f, -1});
    for (const std::uint8_t fill : {std::uint8_t{0}, std::uint8_t{255}}) {
        std::fill(std::begin(map.cells), std::end(map.cells), fill);
        FindWindowMaxima(map);
        for (const MarchEntry& variant : FastMarches()) {
            std::vector<std::uint32_t> words(rays.size());
            const MarchStats stats = variant.march(
                rays.data(), count, map, MarchOrigin{16.0f, 0.25f, 0.25f}, words.data(), nullptr);
            const std::int64_t everyBlock = count / 8 * (variant.lanes == 8 ? 8 : 11);
            if (fill == 0) {
                EXPECT_EQ(stats.windowTests, everyBlock) << variant.name;
            } else {
                EXPECT_GT(stats.windowTests, 0) << variant.name;
                EXPECT_LE(stats.windowTests, everyBlock / 16) << variant.name;
            }
            EXPECT_TRUE(std::all_of(words.begin(), words.end(), [&](std::uint32_t w) {
                return w == GroundWord(fill);
            })) << variant.name;
        }
    }
}

TEST_F(FastMarch, InputsAtAndBeyondTheFixedPointRange) {
    // Every odd input must still give the reference's word.
    Random random{5};
    static HeightMap map;
    RandomMap(random, map);
    const OddInputs odd = MakeOddInputs(random);
    for (const MarchOrigin& origin : odd.origins) {
        EXPECT_SAME_WORDS(odd.rays.data(), static_cast<int>(odd.rays.size()), map, origin);
    }
}

#ifdef FLYOVER_X86
TEST_F(FastMarch, EveryReferenceFormMatchesTheX87) {
    // The table's other forms of the reference march (the extended arithmetic in software)
    // against the x87 unit: whole frames along the flight, and the odd inputs, whose NaNs,
    // infinities and huge coordinates reach every conversion.
    std::vector<MarchEntry> others;
    for (const MarchEntry& entry : Marches()) {
        if (entry.kind == MarchKind::kReference && entry.march != MarchRaysReferenceX87) {
            others.push_back(entry);
        }
    }
    ASSERT_FALSE(others.empty());
    Random random{9};
    static HeightMap map;
    static std::uint32_t expected[kFramePixels], actual[kFramePixels];
    static std::uint16_t expectedCells[kFramePixels], actualCells[kFramePixels];
    std::vector<ViewRay> table(kFramePixels);
    for (const FrameCase& c : kFrameCases) {
        FillMap(random, c, map);
        RenderState x87(table.data(), map, MarchRaysReferenceX87,
                        {0.0f, c.rowPos, 0.0f, c.bobPhase});
        x87.hitCells = expectedCells;
        RenderFrame(x87, c.elapsedMs, expected);
        for (const MarchEntry& other : others) {
            other.march(table.data(), kFramePixels, map, OriginOf(x87.camera), actual, actualCells);
            EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), actual))
                << c.name << " (" << other.name << ")";
            EXPECT_TRUE(std::equal(std::begin(expectedCells), std::end(expectedCells), actualCells))
                << c.name << " (" << other.name << ", hit cells)";
        }
    }
    const OddInputs odd = MakeOddInputs(random);
    for (const MarchOrigin& origin : odd.origins) {
        const Mismatch m =
            CompareWith(others, odd.rays.data(), static_cast<int>(odd.rays.size()), map, origin);
        EXPECT_EQ(m.count, 0) << m.first;
    }
}
#endif

// NOTE: the WebAssembly build has no threads to start.
#ifndef __EMSCRIPTEN__
TEST_F(FastMarch, ThreadsMarchingAtOnceDoNotDisturbEachOther) {
    // Frames may be drawn on several threads at once (the capture tool does): each thread
    // marches its own frame over and over and must get the reference's words every time.
    constexpr int kThreads = 4;
    static HeightMap maps[kThreads];
    static std::vector<ViewRay> tables[kThreads];
    static std::vector<std::uint32_t> expected[kThreads];
    MarchOrigin origins[kThreads];
    Random random{8};
    for (int i = 0; i < kThreads; ++i) {
        RandomMap(random, maps[i]);
        RandomRays(random, tables[i]);
        origins[i] = OriginOf(RandomCamera(random));
        expected[i].resize(kFramePixels);
        MarchRaysReference(tables[i].data(), kFramePixels, maps[i], origins[i], expected[i].data(),
                           nullptr);
    }
    for (const MarchEntry& variant : FastMarches()) {
        int mismatches[kThreads] = {};
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&, i] {
                SetExtendedPrecision();
                std::vector<std::uint32_t> words(kFramePixels);
                for (int round = 0; round < 6; ++round) {
                    variant.march(tables[i].data(), kFramePixels, maps[i], origins[i], words.data(),
                                  nullptr);
                    mismatches[i] += words != expected[i];
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        for (int i = 0; i < kThreads; ++i) {
            EXPECT_EQ(mismatches[i], 0) << variant.name << ", thread " << i;
        }
    }
}
#endif

TEST_F(FastMarch, EveryCountAndEveryPlacement) {
    // Counts that leave a partial group, and runs that start mid-group, write exactly their own
    // words in mirrored order and nothing past them.
    Random random{6};
    static HeightMap map;
    RandomMap(random, map);
    std::vector<ViewRay> table;
    RandomRays(random, table);
    const MarchOrigin origin = OriginOf(RandomCamera(random));
    for (const int count : {0, 1, 3, 4, 5, 7, 8, 9, 15, 17, 31, 100}) {
        for (const int start : {0, 1, 6, 33000, 65536 - 100}) {
            EXPECT_SAME_WORDS(table.data() + start, count, map, origin);
        }
    }
}

}  // namespace
