#include "bench/scenes.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "render/fpu.h"
#include "terrain/height_map.h"
#include "terrain/window_maxima.h"
#include "tests/support/random.h"
#include "tools/detail/detail_fit.h"

namespace {

// Value noise over four octaves, 1..64, like a dim photograph.
void NoiseDetail(DetailImage& detail) {
    static std::uint8_t lattice[kMapCells];
    Random{42}.Fill(lattice, kMapCells);
    for (int r = 0; r < kMapSide; ++r) {
        for (int c = 0; c < kMapSide; ++c) {
            int sum = 0;
            for (int octave = 2; octave <= 5; ++octave) {
                sum += lattice[((r >> octave) << 8 | (c >> octave)) & 0xFFFF];
            }
            detail.cells[r * kMapSide + c] = static_cast<std::uint8_t>(1 + sum / 16);
        }
    }
}

// The map of the deposit walk alone: a detail image of ones.
void SynthesizeWalk(HeightMap& map) {
    static DetailImage detail;
    std::fill(std::begin(detail.cells), std::end(detail.cells), std::uint8_t{1});
    SynthesizeHeightMap(map, detail);
}

// The camera of the scenes drawn mid flight.
constexpr CameraState kMidFlight{0.0f, -54321.0f, 0.0f, 3.9f};
constexpr std::int32_t kMidFlightMs = 1234567;

}  // namespace

Scene WorstScene() {
    static HeightMap map{};
    return {&map, {0.0f, -20000.0f, 0.0f, 1.0f}, 960};
}

Scene ShippedScene() {
    static HeightMap map;
    static DetailImage detail;
    MakeDetailImage(DetailNoise{}, detail);
    SynthesizeHeightMap(map, detail);
    return {&map, kMidFlight, kMidFlightMs};
}

Scene WalkScene() {
    static HeightMap map;
    SynthesizeWalk(map);
    return {&map, kMidFlight, kMidFlightMs};
}

Scene SpeckleScene() {
    static HeightMap map;
    SynthesizeWalk(map);
    Random random{11};
    for (int block = 0; block < kMapCells / 16; ++block) {
        const int row = (block / 64) * 4 + static_cast<int>(random.Below(4));
        const int column = (block % 64) * 4 + static_cast<int>(random.Below(4));
        map.cells[row * kMapSide + column] = 255;
    }
    FindWindowMaxima(map);
    return {&map, kMidFlight, kMidFlightMs};
}

Scene TypicalScene() {
    static HeightMap map;
    static DetailImage detail;
    NoiseDetail(detail);
    SynthesizeHeightMap(map, detail);
    return {&map, kMidFlight, kMidFlightMs};
}

Scene TieScene() {
    static HeightMap map;
    Random random{7};
    for (auto& cell : map.cells) {
        cell = static_cast<std::uint8_t>(random.Next() % 40);
    }
    FindWindowMaxima(map);
    return {&map, {-12.5f, -1000.5f, 2432.0f, 0.0f}, 0};
}

std::int32_t DrawTieFrame(RenderState& state, std::uint32_t* framebuffer) {
    const MarchOrigin origin = OriginOf(state.camera);
    BuildViewRays(state.viewRays, 0.0f, 0.0f, 0.0f, kMapSide, kMapSide);
    SetExtendedPrecision();
    return state.march(state.viewRays, kMapCells, *state.heightMap, origin, framebuffer).remarched;
}

std::int64_t CountSamples(const ViewRay* rays, std::int32_t count, const HeightMap& map,
                          MarchOrigin origin) {
    const std::uint8_t* cells = map.cells;
    // The reference march's loop, counting its reads instead of forming the word.
    std::int64_t samples = 0;
    for (std::int32_t k = 0; k < count; ++k) {
        const ViewRay& ray = rays[k];
        if (static_cast<std::int8_t>(ray.zRounded) >= 0) {
            continue;
        }
        const long double dx = static_cast<long double>(ray.x) / ray.z;
        const long double dy = static_cast<long double>(ray.y) / ray.z;
        long double u = static_cast<long double>(origin.t) * dx + origin.columnPos;
        long double v = static_cast<long double>(origin.t) * dy + origin.rowPos;
        for (int level = 256;; level -= 8) {
            ++samples;
            v += dy;
            const long long column = std::llrint(u);
            u += dx;
            const long long row = std::llrint(v);
            if (cells[((row & 0xFF) << 8) | (column & 0xFF)] >= level) {
                break;
            }
        }
    }
    return samples;
}
