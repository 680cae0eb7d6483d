// Helpers shared by the reliability tests: a detail image with texture, and the check that a
// frame holds nothing but sky and greys of the heightmap.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "terrain/map.h"

// A detail image whose heightmap holds many different grey levels.
DetailImage TexturedDetail();

// Writes `detail` as "pic.raw" in the working directory.
void WriteDetailFile(const DetailImage& detail);

// Success when each of the `count` words is the sky word or the ground word of a value that
// some cell of `map` holds.
::testing::AssertionResult OnlySkyAndMapGreys(const std::uint32_t* words, int count,
                                              const HeightMap& map);
