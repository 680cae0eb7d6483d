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

// Noise settings with the given seed and octaves.
inline DetailNoise Noise(std::uint32_t seed, int octaves) {
    DetailNoise noise;
    noise.seed = seed;
    noise.octaves = octaves;
    return noise;
}
