// Fitting heights to the terrain's deposit walk: the detail image that brings the terrain nearest
// to the heights wanted.
#pragma once

#include <cstdint>

#include "terrain/detail_noise.h"
#include "terrain/map.h"

// The height nearest to `target` that a cell can reach when the walk has left `walkLevel` (a
// multiple of 32) in it: the walk's bits can be added to but never cleared.
int ReachableHeight(int walkLevel, int target);

// The detail image whose terrain comes nearest to `heights` (cell (row, column) at index
// row * 256 + column) in every cell.
void FitDetailImage(const std::uint8_t* heights, DetailImage& image);

// The detail image flyover-detail writes for `noise` over `range`: the noise's heights, fitted.
void MakeDetailImage(const DetailNoise& noise, HeightRange range, DetailImage& image);
