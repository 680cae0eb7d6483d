// The window maxima of a heightmap, found from its cells.
#pragma once

#include "terrain/map.h"

// Fills map.maxima from map.cells; needed again after any change to the cells.
void FindWindowMaxima(HeightMap& map);
