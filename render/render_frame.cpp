// One frame's steps, in the order that defines it.
#include "render/render_frame.h"

#include "render/fpu.h"

// The march starts at level 256 and drops 8 levels a step, so t is the number of steps from the
// camera down to level 256: height 384 gives 128 * 0.125 = 16.
MarchOrigin OriginOf(const CameraState& camera) {
    const float e = static_cast<float>(static_cast<double>(camera.height) - 256.0);
    const float t = static_cast<float>(static_cast<double>(e) * 0.125);
    return {t, camera.columnPos, camera.rowPos};
}

std::int32_t RenderFrame(RenderState& state, std::int32_t elapsedMs, std::uint32_t* framebuffer) {
    const ViewAngles angles = AdvanceCamera(state.camera, elapsedMs);
    return DrawFrameAt(state, angles, framebuffer);
}

std::int32_t RenderSteeredFrame(RenderState& state, const Controls& controls,
                                std::int32_t elapsedMs, std::uint32_t* framebuffer) {
    const ViewAngles angles = AdvanceSteeredCamera(state.camera, state.steer, controls, elapsedMs);
    return DrawFrameAt(state, angles, framebuffer);
}

std::int32_t DrawFrameAt(RenderState& state, ViewAngles angles, std::uint32_t* framebuffer) {
    // Both callers advance the camera first, so the origin is the moved position.
    const MarchOrigin origin = OriginOf(state.camera);
    BuildTurnedViewRays(state.viewRays, angles.yz, angles.xy, angles.xz, angles.turn, kFrameWidth,
                        kFrameHeight);
    // Must come before the march: the x87 reference march does its long double arithmetic in the
    // precision set here.
    SetExtendedPrecision();
    return state
        .march(state.viewRays, kFramePixels, *state.heightMap, origin, framebuffer, state.hitCells)
        .remarched;
}
