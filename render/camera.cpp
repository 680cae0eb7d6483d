// The camera's flight: its steps, a skip of many steps at once, and the view angles of a time.
#include "render/camera.h"

#include <bit>
#include <cstdint>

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

inline float NextRowPos(float rowPos) {
    return static_cast<float>(static_cast<double>(rowPos) - kForwardStep);
}

inline float NextBobPhase(float bobPhase) {
    return static_cast<float>(static_cast<double>(bobPhase) + kBobStep);
}

inline float HeightOf(float bobPhase) {
    return static_cast<float>((static_cast<double>(SinF(bobPhase)) + 1.0) * 2048.0 - 128.0 + 512.0);
}

inline bool SameBits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

inline float Angle(double time, float rate) {
    const float a = static_cast<float>(time * rate * kHalf);
    return static_cast<float>(static_cast<double>(CosF(a)) * kSwing + kCentre);
}

}  // namespace

void StepCamera(CameraState& camera) {
    camera.rowPos = NextRowPos(camera.rowPos);
    camera.height = HeightOf(camera.bobPhase);
    camera.bobPhase = NextBobPhase(camera.bobPhase);
}

void SkipCamera(CameraState& camera, std::uint64_t steps) {
    if (steps == 0) {
        return;
    }
    // The row and the bob phase each move on by themselves, and the height depends only on the
    // phase before the last step, so its sine is taken once, at the end.
    float lastPhase = camera.bobPhase;
    for (std::uint64_t i = 0; i < steps; ++i) {
        lastPhase = camera.bobPhase;
        const float rowPos = NextRowPos(camera.rowPos);
        const float bobPhase = NextBobPhase(camera.bobPhase);
        // A step that changes neither changes nothing ever after: the forward step has rounded
        // away and the bob phase has stopped growing.
        if (SameBits(rowPos, camera.rowPos) && SameBits(bobPhase, camera.bobPhase)) {
            break;
        }
        camera.rowPos = rowPos;
        camera.bobPhase = bobPhase;
    }
    camera.height = HeightOf(lastPhase);
}

ViewAngles AdvanceCamera(CameraState& camera, std::int32_t elapsedMs) {
    StepCamera(camera);
    const float t = static_cast<float>(elapsedMs);
    // The first angle is formed from the exact millisecond count, the other two from its single.
    return {Angle(elapsedMs, kRateYZ), Angle(t, kRateXY), Angle(t, kRateXZ)};
}
