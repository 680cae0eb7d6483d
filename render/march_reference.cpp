// The reference march in the x87 unit: the definition of every pixel word where the x87 exists.
#include "render/march_reference.h"

#include <cmath>

namespace {

// The x87 unit's own arithmetic on long double, in the precision SetExtendedPrecision() sets.
struct X87 {
    using Value = long double;
    static Value FromFloat(const float& value) { return value; }
    static Value Add(Value a, Value b) { return a + b; }
    static Value Mul(Value a, Value b) { return a * b; }
    static Value Div(Value a, Value b) { return a / b; }
    static std::int64_t ToInt64(Value a) { return std::llrint(a); }
};

}  // namespace

RayMarch MarchRayReferenceX87(const ViewRay& ray, const std::uint8_t* cells, MarchOrigin origin) {
    return MarchRayIn<X87>(ray, cells, origin);
}

MarchStats MarchRaysReferenceX87(const ViewRay* rays, std::int32_t count, const HeightMap& map,
                                 MarchOrigin origin, std::uint32_t* framebuffer,
                                 std::uint16_t* hitCells) {
    return MarchRaysWith<MarchRayReferenceX87>(rays, count, map, origin, framebuffer, hitCells);
}
