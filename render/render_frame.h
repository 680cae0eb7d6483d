// Drawing one frame: camera, view rays and march.
#pragma once

#include <cstdint>

#include "render/camera.h"
#include "render/frame.h"
#include "render/march.h"
#include "render/view_rays.h"
#include "terrain/map.h"

// Everything a frame reads and rewrites besides the framebuffer; a fresh one starts a new flight.
struct RenderState {
    CameraState camera;
    ViewRay* viewRays = nullptr;           // room for kFramePixels entries (render/frame.h)
    const HeightMap* heightMap = nullptr;  // filled before the first frame
    MarchFn march = MarchRaysReference;
};

// Advances the camera for `elapsedMs`, rebuilds the view rays and writes every one of the
// width * height words of `framebuffer` (bottom row first); width and height are the frame size,
// kFrameWidth and kFrameHeight. Returns the march's count of rays left to the reference march.
std::int32_t RenderFrame(RenderState& state, std::int32_t elapsedMs, std::uint32_t* framebuffer,
                         std::int32_t width, std::int32_t height);

// The frame RenderFrame draws once the camera has moved, seen at `angles` from the camera where
// it stands (which stays there): view rays, then march, for the frame size of render/frame.h.
// Returns the march's count of rays left to the reference march.
std::int32_t DrawFrameAt(RenderState& state, ViewAngles angles, std::uint32_t* framebuffer);

// The march origin for the camera as it stands.
MarchOrigin OriginOf(const CameraState& camera);
