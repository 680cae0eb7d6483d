// Every stored value is a single; each expression between two stores is evaluated in double
// and rounded once where it is stored, so the casts below mark exactly where rounding happens.
#include "render/view_rays.h"

#include <bit>
#include <cmath>

#include "render/trig.h"

namespace {

struct Vec3 {
    float x;
    float y;
    float z;
};

const float kCornerScale = std::bit_cast<float>(0x3E4CCCCDu);  // 0.2, rounded up
constexpr float kCornerY = 64.0f;
constexpr double kXYScale = 0.125;

inline float Add(float a, float b) {
    return static_cast<float>(static_cast<double>(a) + static_cast<double>(b));
}

Vec3 TurnCorner(Vec3 v, float angleYZ, float angleXY, float angleXZ, float turn) {
    RotatePlane(v.y, v.z, angleYZ);
    RotatePlane(v.x, v.y, angleXY);
    RotatePlane(v.x, v.z, angleXZ);
    // No turn is no rotation at all, so that the automatic flight's corners keep every bit (a
    // rotation by 0 would make a -0 of either component +0).
    if (turn != 0.0f) {
        RotatePlane(v.x, v.y, turn);
    }
    v.x = static_cast<float>(v.x * kXYScale);
    v.y = static_cast<float>(v.y * kXYScale);
    return v;
}

Vec3 Step(const Vec3& from, const Vec3& to, std::int32_t divisor) {
    const double d = divisor;
    return {static_cast<float>((static_cast<double>(to.x) - from.x) / d),
            static_cast<float>((static_cast<double>(to.y) - from.y) / d),
            static_cast<float>((static_cast<double>(to.z) - from.z) / d)};
}

}  // namespace

void RotatePlane(float& first, float& second, float angle) {
    const double a = first;
    const double b = second;
    const double c = CosF(angle);
    const double s = SinF(angle);
    first = static_cast<float>(c * a + static_cast<float>(s * b));
    second = static_cast<float>(static_cast<float>(c * b) - s * a);
}

void BuildViewRays(ViewRay* table, float angleYZ, float angleXY, float angleXZ, std::int32_t width,
                   std::int32_t height) {
    BuildTurnedViewRays(table, angleYZ, angleXY, angleXZ, 0.0f, width, height);
}

void BuildTurnedViewRays(ViewRay* table, float angleYZ, float angleXY, float angleXZ, float turn,
                         std::int32_t width, std::int32_t height) {
    const double k = kCornerScale;
    const float left = static_cast<float>(-k * width);
    const float right = static_cast<float>(k * width);
    const float low = static_cast<float>(-k * height);
    const float high = static_cast<float>(k * height);

    const Vec3 corner0 = TurnCorner({left, kCornerY, low}, angleYZ, angleXY, angleXZ, turn);
    const Vec3 corner1 = TurnCorner({right, kCornerY, low}, angleYZ, angleXY, angleXZ, turn);
    const Vec3 corner2 = TurnCorner({left, kCornerY, high}, angleYZ, angleXY, angleXZ, turn);

    const Vec3 rowStep = Step(corner0, corner1, height);
    const Vec3 columnStep = Step(corner0, corner2, width);

    Vec3 rowStart = corner0;
    ViewRay* entry = table;
    for (std::int32_t r = 0; r < height; ++r) {
        rowStart = {Add(rowStart.x, rowStep.x), Add(rowStart.y, rowStep.y),
                    Add(rowStart.z, rowStep.z)};
        Vec3 ray = rowStart;
        for (std::int32_t c = 0; c < width; ++c, ++entry) {
            // A sum of two singles rounded to double and then to single is the sum rounded
            // once to single, so plain single additions give the same bits; the unrounded z
            // sum is formed beside them, off the loop's chain of dependent additions.
            const double zSum = static_cast<double>(ray.z) + columnStep.z;
            ray.x += columnStep.x;
            ray.y += columnStep.y;
            ray.z += columnStep.z;
            entry->x = ray.x;
            entry->z = ray.z;
            entry->y = ray.y;
            entry->zRounded = static_cast<std::int16_t>(std::lrint(zSum));
        }
    }
}
