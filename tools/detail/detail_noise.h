// Making a detail image: smooth, tileable gradient noise in integer arithmetic only (so every
// platform writes the same bytes), fitted to the terrain's deposit walk.
#pragma once

#include <cstdint>

#include "terrain/map.h"

inline constexpr int kMaxOctaves = 7;

struct DetailNoise {
    std::uint32_t seed = 4;
    int octaves = 5;  // 1..kMaxOctaves; octave k has lattice cells 64 >> k map cells wide
    int low = 64;     // the lowest terrain height aimed at, 0..255
    int high = 255;   // the highest, low..255
};

// The heights aimed at: noise stretched so that its smallest value is `noise.low` and its
// largest `noise.high`; cell (row, column) at index row * 256 + column, seamless across both
// edges.
void MakeNoiseHeights(const DetailNoise& noise, std::uint8_t* heights);

// The height nearest to `target` that a cell can reach when the walk has left `walkLevel` (a
// multiple of 32) in it: the walk's bits can be added to but never cleared.
int ReachableHeight(int walkLevel, int target);

// The detail image that makes the terrain as close to MakeNoiseHeights's heights as the walk
// allows.
void MakeDetailImage(const DetailNoise& noise, DetailImage& image);
