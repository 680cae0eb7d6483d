// Synthesis of the heightmap: a fixed deposit walk merged with the detail image.
#pragma once

#include "terrain/map.h"

// Fills every cell of `map` from the deposit walk and `detail`; the same detail always gives the
// same map.
void SynthesizeHeightMap(HeightMap& map, const DetailImage& detail);
