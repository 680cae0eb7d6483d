// The scenes the benchmarks draw, and what they cost the reference march.
#pragma once

#include <cstdint>

#include "render/march.h"
#include "render/render_frame.h"
#include "terrain/map.h"

// A frame to draw: the map, the camera before the frame's update and the frame's time.
struct Scene {
    const HeightMap* map;
    CameraState camera;
    std::int32_t elapsedMs;
};

// Every cell 0, at the pose that makes all 65,536 rays ground: every ray takes all 33 samples.
Scene WorstScene();

// A map synthesized from a noise-like detail image, mid flight.
Scene TypicalScene();

// The map of the detail image flyover-detail writes by default, mid flight.
Scene ShippedScene();

// The deposit walk alone (a detail image of ones), mid flight.
Scene WalkScene();

// The walk with a peak of 255 somewhere in every 4x4 block, so that no block's maximum lets a
// sample be passed over, mid flight.
Scene SpeckleScene();

// A low map seen with all three view angles at 0 from a camera on half-integers, so that many
// sample coordinates land on or next to a half-integer. Drawn by DrawTieFrame.
Scene TieScene();

// The steps of RenderFrame with the view angles forced to 0 (the flight never turns that far)
// and the camera kept where it is. Returns the march's count of rays left to the reference.
std::int32_t DrawTieFrame(RenderState& state, std::uint32_t* framebuffer);

// Cells read by the reference march over `count` rays (sky rays read none).
std::int64_t CountSamples(const ViewRay* rays, std::int32_t count, const HeightMap& map,
                          MarchOrigin origin);
