// The reference march with the x87 80-bit arithmetic done in software: the same steps in the
// same order as the x87 one, each operation rounded as the x87 rounds it.
#include "render/extended.h"
#include "render/march_reference.h"

namespace {

// The extended format in software (render/extended.h).
struct Soft {
    using Value = Extended;
    static Value FromFloat(const float& value) { return ExtendedFromFloat(value); }
    static Value Add(Value a, Value b) { return ExtendedAdd(a, b); }
    static Value Mul(Value a, Value b) { return ExtendedMul(a, b); }
    static Value Div(Value a, Value b) { return ExtendedDiv(a, b); }
    static std::int64_t ToInt64(Value a) { return ExtendedToInt64(a); }
};

}  // namespace

RayMarch MarchRayReferenceSoft(const ViewRay& ray, const std::uint8_t* cells, MarchOrigin origin) {
    return MarchRayIn<Soft>(ray, cells, origin);
}

MarchStats MarchRaysReferenceSoft(const ViewRay* rays, std::int32_t count, const HeightMap& map,
                                  MarchOrigin origin, std::uint32_t* framebuffer,
                                  std::uint16_t* hitCells) {
    return MarchRaysWith<MarchRayReferenceSoft>(rays, count, map, origin, framebuffer, hitCells);
}
