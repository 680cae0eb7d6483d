// One frame's steps, in the order that defines it.
#include "render/render_frame.h"

#include "render/fpu.h"

namespace {

// The steps after the camera's move, for a frame of width * height rays.
std::int32_t DrawFrame(RenderState& state, ViewAngles angles, std::uint32_t* framebuffer,
                       std::int32_t width, std::int32_t height) {
    const MarchOrigin origin = OriginOf(state.camera);
    BuildViewRays(state.viewRays, angles.yz, angles.xy, angles.xz, width, height);
    SetExtendedPrecision();
    return state.march(state.viewRays, width * height, *state.heightMap, origin, framebuffer)
        .remarched;
}

}  // namespace

MarchOrigin OriginOf(const CameraState& camera) {
    const float e = static_cast<float>(static_cast<double>(camera.height) - 256.0);
    const float t = static_cast<float>(static_cast<double>(e) * 0.125);
    return {t, camera.columnPos, camera.rowPos};
}

std::int32_t RenderFrame(RenderState& state, std::int32_t elapsedMs, std::uint32_t* framebuffer,
                         std::int32_t width, std::int32_t height) {
    const ViewAngles angles = AdvanceCamera(state.camera, elapsedMs);
    return DrawFrame(state, angles, framebuffer, width, height);
}

std::int32_t DrawFrameAt(RenderState& state, ViewAngles angles, std::uint32_t* framebuffer) {
    return DrawFrame(state, angles, framebuffer, kFrameWidth, kFrameHeight);
}
