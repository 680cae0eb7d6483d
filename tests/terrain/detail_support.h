// Helpers shared by the detail image tests.
#pragma once

#include <cstdint>

#include "terrain/detail_noise.h"
#include "terrain/height_map.h"

// The terrain `image` gives, in a buffer each call reuses.
inline HeightMap Terrain(const DetailImage& image) {
    static HeightMap map;
    SynthesizeHeightMap(map, image);
    return map;
}

// Noise settings with the given seed, octaves and height range.
inline DetailNoise Noise(std::uint32_t seed, int octaves, int low, int high) {
    DetailNoise noise;
    noise.seed = seed;
    noise.octaves = octaves;
    noise.low = low;
    noise.high = high;
    return noise;
}
