// The reference march's steps for one ray, written once for both forms of its arithmetic: the
// x87 unit (render/march_reference.cpp) and the software one (render/march_reference_soft.cpp).
#pragma once

#include <cstdint>

#include "render/march.h"

// One ray in the extended arithmetic `Arithmetic`, which supplies its type Value and the
// operations FromFloat, Add, Mul, Div and ToInt64, each rounded as the x87 rounds it.
template <class Arithmetic>
inline RayMarch MarchRayIn(const ViewRay& ray, const std::uint8_t* cells, MarchOrigin origin) {
    using A = Arithmetic;
    if (!IsGroundRay(ray)) {
        return {kSkyWord, 0, 0};
    }
    const typename A::Value z = A::FromFloat(ray.z);
    const typename A::Value t = A::FromFloat(origin.t);
    const typename A::Value dx = A::Div(A::FromFloat(ray.x), z);
    const typename A::Value dy = A::Div(A::FromFloat(ray.y), z);
    typename A::Value u = A::Add(A::Mul(t, dx), A::FromFloat(origin.columnPos));
    typename A::Value v = A::Add(A::Mul(t, dy), A::FromFloat(origin.rowPos));
    // The row coordinate runs one step ahead of the column coordinate and of the level.
    for (int level = 256;; level -= 8) {
        v = A::Add(v, dy);
        const std::int64_t column = A::ToInt64(u);
        u = A::Add(u, dx);
        const std::int64_t row = A::ToInt64(v);
        const std::uint16_t cell = HitCellOf(row, column);
        const std::uint32_t g = cells[cell];
        if (static_cast<int>(g) >= level) {
            return {GroundWord(g), (256 - level) / 8 + 1, cell};
        }
    }
}

// The whole march of rays[0..count) with one ray's march `Ray`, for the MarchFn of a reference.
template <MarchRayFn Ray>
MarchStats MarchRaysWith(const ViewRay* rays, std::int32_t count, const HeightMap& map,
                         MarchOrigin origin, std::uint32_t* framebuffer, std::uint16_t* hitCells) {
    MarchEachRay(Ray, rays, 0, count, map.cells, origin, framebuffer, hitCells);
    return {};
}
