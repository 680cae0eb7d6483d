// The reference march with the x87 80-bit arithmetic done in software: the same steps in the
// same order as render/march_reference.cpp, each operation rounded as the x87 rounds it.
#include "render/extended.h"
#include "render/march.h"

std::uint32_t MarchRayReferenceSoft(const ViewRay& ray, const std::uint8_t* cells,
                                    MarchOrigin origin) {
    // Only the low byte of zRounded is looked at, as a signed byte.
    if (static_cast<std::int8_t>(ray.zRounded) >= 0) {
        return kSkyWord;
    }
    const Extended z = ExtendedFromFloat(ray.z);
    const Extended t = ExtendedFromFloat(origin.t);
    const Extended dx = ExtendedDiv(ExtendedFromFloat(ray.x), z);
    const Extended dy = ExtendedDiv(ExtendedFromFloat(ray.y), z);
    Extended u = ExtendedAdd(ExtendedMul(t, dx), ExtendedFromFloat(origin.columnPos));
    Extended v = ExtendedAdd(ExtendedMul(t, dy), ExtendedFromFloat(origin.rowPos));
    // The row coordinate runs one step ahead of the column coordinate and of the level.
    for (int level = 256;; level -= 8) {
        v = ExtendedAdd(v, dy);
        const std::int64_t column = ExtendedToInt64(u);
        u = ExtendedAdd(u, dx);
        const std::int64_t row = ExtendedToInt64(v);
        const std::uint32_t g = cells[((row & 0xFF) << 8) | (column & 0xFF)];
        if (static_cast<int>(g) >= level) {
            return kGroundBase + g * kGreyStep;
        }
    }
}

MarchStats MarchRaysReferenceSoft(const ViewRay* rays, std::int32_t count, const HeightMap& map,
                                  MarchOrigin origin, std::uint32_t* framebuffer) {
    for (std::int32_t k = 0; k < count; ++k) {
        framebuffer[count - 1 - k] = MarchRayReferenceSoft(rays[k], map.cells, origin);
    }
    return {};
}
