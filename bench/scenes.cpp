#include "bench/scenes.h"

#include <algorithm>
#include <cmath>

#include "render/fpu.h"
#include "terrain/height_map.h"

namespace {

// A fixed generator (SplitMix64), so every run draws the same maps.
std::uint64_t Mix(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Value noise over four octaves, 1..64, like a dim photograph.
void NoiseDetail(DetailImage& detail) {
    static std::uint8_t lattice[kMapCells];
    std::uint64_t state = 42;
    for (auto& cell : lattice) {
        cell = static_cast<std::uint8_t>(Mix(state));
    }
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

}  // namespace

Scene WorstScene() {
    static HeightMap map{};
    return {&map, {0.0f, -20000.0f, 0.0f, 1.0f}, 960};
}

Scene TypicalScene() {
    static HeightMap map;
    static DetailImage detail;
    NoiseDetail(detail);
    SynthesizeHeightMap(map, detail);
    return {&map, {0.0f, -54321.0f, 0.0f, 3.9f}, 1234567};
}

Scene TieScene() {
    static HeightMap map;
    std::uint64_t state = 7;
    for (auto& cell : map.cells) {
        cell = static_cast<std::uint8_t>(Mix(state) % 40);
    }
    return {&map, {-12.5f, -1000.5f, 2432.0f, 0.0f}, 0};
}

std::int32_t DrawTieFrame(RenderState& state, std::uint32_t* framebuffer) {
    const MarchOrigin origin = OriginOf(state.camera);
    BuildViewRays(state.viewRays, 0.0f, 0.0f, 0.0f, kMapSide, kMapSide);
    SetExtendedPrecision();
    return state.march(state.viewRays, kMapCells, state.heightMap->cells, origin, framebuffer);
}

std::int64_t CountSamples(const ViewRay* rays, std::int32_t count, const std::uint8_t* cells,
                          MarchOrigin origin) {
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
