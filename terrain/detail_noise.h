// The heights a detail image aims at: smooth, tileable gradient noise in integer arithmetic only
// (so every platform writes the same bytes), or a grey picture.
#pragma once

#include <cstdint>

#include "terrain/map.h"

inline constexpr int kMaxOctaves = 7;

// The terrain heights aimed at, from the lowest noise or black pixel to the highest or white. The
// defaults here and in DetailNoise are flyover-detail's, and so the shipped terrain's
// (terrain/shipped_detail.h).
struct HeightRange {
    int low = 64;    // 0..255
    int high = 255;  // low..255
};

// The gradient noise's shape.
struct DetailNoise {
    std::uint32_t seed = 4;
    int octaves = 5;  // 1..kMaxOctaves; octave k has lattice cells 64 >> k map cells wide
};

// The heights aimed at: noise stretched so that its smallest value is `range.low` and its largest
// `range.high`; cell (row, column) at index row * 256 + column, seamless across both edges.
void MakeNoiseHeights(const DetailNoise& noise, HeightRange range, std::uint8_t* heights);

// The heights for a grey picture of 65,536 bytes: 0 becomes `range.low`, 255 `range.high`.
void ScalePicture(const std::uint8_t* picture, HeightRange range, std::uint8_t* heights);
