// The per-pixel view rays of one frame.
#pragma once

#include <cstddef>
#include <cstdint>

// One view ray; x pairs with the heightmap's column axis, y with its row axis, z is vertical.
// The fields stand in the system's order, z before y, and the fast marches load a ray as four
// 32-bit words in that order. Only the low byte of zRounded counts (IsGroundRay, render/march.h):
// a ray is marched when that byte, read as a signed byte, is negative (for every ray
// BuildViewRays makes, |zRounded| <= 97, so that is the sign of zRounded).
struct ViewRay {
    float x;
    float z;
    float y;
    std::int16_t zRounded;  // z rounded to nearest (ties to even) from its unrounded sum
};
static_assert(sizeof(ViewRay) == 16 && offsetof(ViewRay, x) == 0 && offsetof(ViewRay, z) == 4 &&
                  offsetof(ViewRay, y) == 8 && offsetof(ViewRay, zRounded) == 12,
              "the fast marches read a ViewRay as four 32-bit words: x, z, y, zRounded");

// Turns the pair (first, second) in place by `angle` radians, from the second axis towards the
// first: (0, 1) becomes (sin, cos).
void RotatePlane(float& first, float& second, float angle);

// Fills all width * height entries of `table` (table row r, column c at r * width + c) for the
// three view angles. width and height are at least 1.
void BuildViewRays(ViewRay* table, float angleYZ, float angleXY, float angleXZ, std::int32_t width,
                   std::int32_t height);

// BuildViewRays with the corners turned by `turn` radians more in the x-y plane (the map's), after
// the three angles' turns and before the scaling: the steered flight's heading. A turn of 0 is
// BuildViewRays itself.
void BuildTurnedViewRays(ViewRay* table, float angleYZ, float angleXY, float angleXZ, float turn,
                         std::int32_t width, std::int32_t height);
