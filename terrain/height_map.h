// Synthesis of the heightmap: a fixed deposit walk merged with the detail image.
#pragma once

#include <cstdint>

#include "terrain/map.h"

// One step of the deposit walk's value: times 147 (wrapping at 32 bits), divided by 16
// (truncating toward zero), plus 1147.
std::int32_t NextWalkValue(std::int32_t walkValue);

// Fills every cell of `map` from the deposit walk and `detail`; the same detail always gives the
// same map.
void SynthesizeHeightMap(HeightMap& map, const DetailImage& detail);
