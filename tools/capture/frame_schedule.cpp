#include "tools/capture/frame_schedule.h"

#include <cstring>

std::int32_t FrameElapsedMs(std::int32_t startMs, std::uint32_t intervalMs, std::uint32_t frame) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(startMs) + frame * intervalMs);
}

void SkipCamera(CameraState& camera, std::uint64_t steps) {
    for (std::uint64_t i = 0; i < steps; ++i) {
        const CameraState before = camera;
        StepCamera(camera);
        // A step reads only rowPos and bobPhase, so a step that changes no field changes none
        // ever after: the forward step has rounded away and the bob phase has stopped growing.
        if (std::memcmp(&before, &camera, sizeof camera) == 0) {
            return;
        }
    }
}
