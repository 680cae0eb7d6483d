#include "render/camera.h"

#include <bit>

#include "render/trig.h"

namespace {

const float kForwardStep = std::bit_cast<float>(0x3F666667u);  // one above the single nearest 0.9
const float kBobStep = std::bit_cast<float>(0x3CA3D70Au);      // 0.02
const float kRateYZ = std::bit_cast<float>(0x3AA137F4u);       // 0.00123
const float kRateXY = std::bit_cast<float>(0x3A0D8EC9u);       // 0.00054
const float kRateXZ = std::bit_cast<float>(0x3A79096Cu);       // 0.00095
const float kSwing = std::bit_cast<float>(0x3EC90FDBu);        // pi/8
const float kCentre = std::bit_cast<float>(0x3F490FDBu);       // pi/4
constexpr double kHalf = 0.5;

inline float Angle(double time, float rate) {
    const float a = static_cast<float>(time * rate * kHalf);
    return static_cast<float>(static_cast<double>(CosF(a)) * kSwing + kCentre);
}

}  // namespace

void StepCamera(CameraState& camera) {
    camera.rowPos = static_cast<float>(static_cast<double>(camera.rowPos) - kForwardStep);
    camera.height = static_cast<float>((static_cast<double>(SinF(camera.bobPhase)) + 1.0) * 2048.0 -
                                       128.0 + 512.0);
    camera.bobPhase = static_cast<float>(static_cast<double>(camera.bobPhase) + kBobStep);
}

ViewAngles AdvanceCamera(CameraState& camera, std::int32_t elapsedMs) {
    StepCamera(camera);
    const float t = static_cast<float>(elapsedMs);
    // The first angle is formed from the exact millisecond count, the other two from its single.
    return {Angle(elapsedMs, kRateYZ), Angle(t, kRateXY), Angle(t, kRateXZ)};
}
