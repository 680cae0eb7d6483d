// Synthesis of the heightmap: a fixed deposit walk merged with the detail image.
#pragma once

#include <cstdint>

#include "terrain/map.h"

// What the deposit walk adds to a cell at each visit: every walk height is a multiple of it.
inline constexpr std::uint8_t kWalkDeposit = 32;
// A heightmap cell takes the detail byte this many cells further on, wrapping at the map's end.
inline constexpr int kDetailOffset = 128;

// One step of the deposit walk's value: times 147 (wrapping at 32 bits), divided by 16
// (truncating toward zero), plus 1147.
std::int32_t NextWalkValue(std::int32_t walkValue);

// Fills every cell of `map` from the deposit walk and `detail`, and its window maxima; the same
// detail always gives the same map.
void SynthesizeHeightMap(HeightMap& map, const DetailImage& detail);
