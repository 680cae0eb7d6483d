// The per-pixel view rays of one frame.
#pragma once

#include <cstdint>

// One view ray; x pairs with the heightmap's column axis, y with its row axis, z is vertical.
struct ViewRay {
    float x;
    float z;
    float y;
    std::int16_t zRounded;  // z rounded to nearest (ties to even) from its unrounded sum
};

// Turns the pair (first, second) in place by `angle` radians, from the second axis towards the
// first: (0, 1) becomes (sin, cos).
void RotatePlane(float& first, float& second, float angle);

// Fills all width * height entries of `table` (table row r, column c at r * width + c) for the
// three view angles. width and height are at least 1.
void BuildViewRays(ViewRay* table, float angleYZ, float angleXY, float angleXZ, std::int32_t width,
                   std::int32_t height);
