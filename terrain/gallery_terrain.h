// The gallery: terrains built in by name beside the shipped one, each a fixed recipe of shaped
// noise in integer arithmetic, fitted to the deposit walk, so every build makes the same bytes.
#pragma once

#include "terrain/map.h"

// Islands: a flat sea around steep-shored islands with hills inland.
void MakeIslandsDetail(DetailImage& image);

// Mountains: sharp ridges, folded noise raised to a power.
void MakeMountainsDetail(DetailImage& image);

// Dunes: long diagonal sand ridges over gentle swells.
void MakeDunesDetail(DetailImage& image);

// Canyons: a high plateau cut by winding gorges.
void MakeCanyonsDetail(DetailImage& image);

// Mesas: wide terraces rising in steps.
void MakeMesasDetail(DetailImage& image);

// Glacier: a high, smooth ice sheet split by narrow crevasses.
void MakeGlacierDetail(DetailImage& image);
