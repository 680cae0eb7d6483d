// The reference march in the x87 unit: the definition of every pixel word where the x87 exists.
#include <cmath>

#include "render/march.h"

std::uint32_t MarchRayReference(const ViewRay& ray, const std::uint8_t* cells, MarchOrigin origin) {
    // Only the low byte of zRounded is looked at, as a signed byte.
    if (static_cast<std::int8_t>(ray.zRounded) >= 0) {
        return kSkyWord;
    }
    const long double dx = static_cast<long double>(ray.x) / ray.z;
    const long double dy = static_cast<long double>(ray.y) / ray.z;
    long double u = static_cast<long double>(origin.t) * dx + origin.columnPos;
    long double v = static_cast<long double>(origin.t) * dy + origin.rowPos;
    // The row coordinate runs one step ahead of the column coordinate and of the level.
    for (int level = 256;; level -= 8) {
        v += dy;
        const long long column = std::llrint(u);
        u += dx;
        const long long row = std::llrint(v);
        const std::uint32_t g = cells[((row & 0xFF) << 8) | (column & 0xFF)];
        if (static_cast<int>(g) >= level) {
            return kGroundBase + g * kGreyStep;
        }
    }
}

MarchStats MarchRaysReference(const ViewRay* rays, std::int32_t count, const HeightMap& map,
                              MarchOrigin origin, std::uint32_t* framebuffer) {
    for (std::int32_t k = 0; k < count; ++k) {
        framebuffer[count - 1 - k] = MarchRayReference(rays[k], map.cells, origin);
    }
    return {};
}
