// Drawing one frame: camera, view rays and march.
#pragma once

#include <cstdint>

#include "render/camera.h"
#include "render/frame.h"
#include "render/march.h"
#include "render/steer.h"
#include "render/view_rays.h"
#include "terrain/map.h"

// Everything a frame reads and rewrites besides the framebuffer; a fresh one starts a new flight.
struct RenderState {
    // The renderer over `map` (filled before the first frame) with room for kFramePixels view
    // rays at `rays` (render/frame.h), marching with `marchFn`, its camera at `start` (the start
    // of a flight unless given).
    RenderState(ViewRay* rays, const HeightMap& map, MarchFn marchFn,
                const CameraState& start = CameraState{})
        : camera(start), viewRays(rays), heightMap(&map), march(marchFn) {}

    CameraState camera;
    SteerState steer;  // what steered frames have made of the flight; untouched by RenderFrame
    ViewRay* viewRays;
    const HeightMap* heightMap;
    MarchFn march;
    std::uint16_t* hitCells = nullptr;  // when set, kFramePixels hit cells, written with each frame
};

// Advances the camera for `elapsedMs`, rebuilds the view rays and writes every one of the
// kFramePixels words of `framebuffer` (bottom row first). Returns the march's count of rays left
// to the reference march.
std::int32_t RenderFrame(RenderState& state, std::int32_t elapsedMs, std::uint32_t* framebuffer);

// RenderFrame for a steered flight: the camera advanced by AdvanceSteeredCamera with `controls`
// (in range) and the state's steering. Neutral controls from the start give RenderFrame's frames.
std::int32_t RenderSteeredFrame(RenderState& state, const Controls& controls,
                                std::int32_t elapsedMs, std::uint32_t* framebuffer);

// The frame RenderFrame draws once the camera has moved, seen at `angles` from the camera where
// it stands (which stays there): view rays, then march, for the frame size of render/frame.h.
// Returns the march's count of rays left to the reference march.
std::int32_t DrawFrameAt(RenderState& state, ViewAngles angles, std::uint32_t* framebuffer);

// The march origin for the camera as it stands.
MarchOrigin OriginOf(const CameraState& camera);
