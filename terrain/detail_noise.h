// The heights a detail image aims at: smooth, tileable gradient noise in integer arithmetic only
// (so every platform writes the same bytes), or a grey picture.
#pragma once

#include <cstdint>

#include "terrain/map.h"

inline constexpr int kMaxOctaves = 7;

// The defaults are flyover-detail's, and so the shipped terrain's (terrain/shipped_detail.h).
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

// The heights for a grey picture of 65,536 bytes: 0 becomes `low`, 255 becomes `high`.
void ScalePicture(const std::uint8_t* picture, int low, int high, std::uint8_t* heights);
