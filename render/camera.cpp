// The camera's flight: its steps, a skip of many steps at once, and the view angles of a time.
#include "render/camera.h"

#include <bit>
#include <cstdint>

#include "render/camera_terms.h"

namespace {

using camera_terms::HeightOf;
using camera_terms::kForwardStep;
using camera_terms::NextBobPhase;

inline float NextRowPos(float rowPos) {
    return static_cast<float>(static_cast<double>(rowPos) - kForwardStep);
}

inline bool SameBits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

}  // namespace

void StepCamera(CameraState& camera) {
    camera.rowPos = NextRowPos(camera.rowPos);
    camera.height = HeightOf(camera.bobPhase, 0.0);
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
    camera.height = HeightOf(lastPhase, 0.0);
}

ViewAngles AdvanceCamera(CameraState& camera, std::int32_t elapsedMs) {
    StepCamera(camera);
    return camera_terms::AnglesAt(elapsedMs, 0.0);
}
