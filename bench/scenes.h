// The scenes the benchmarks draw, and what they cost the reference march.
#pragma once

#include <cstdint>

#include "render/camera.h"
#include "render/march.h"
#include "render/render_frame.h"
#include "terrain/map.h"

// A frame to draw: the map, the camera before the frame's update and the frame's time. A scene
// with fixed angles is drawn from its camera as it stands, at those angles, instead of flown.
struct Scene {
    const HeightMap* map;
    CameraState camera;
    std::int32_t elapsedMs;
    bool fixedAngles = false;
    ViewAngles angles{};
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

// A low map seen with all three view angles at 0 (the flight never turns that far) from a
// camera on half-integers, so that many sample coordinates land on or next to a half-integer.
Scene TieScene();

// Every benchmark's scenes, in the order they are reported; bench/web/run.js reads the names
// from the WebAssembly module.
struct BenchScene {
    const char* name;
    Scene (*make)();
};
inline constexpr BenchScene kBenchScenes[] = {
    {"worst", WorstScene}, {"typical", TypicalScene}, {"shipped", ShippedScene},
    {"walk", WalkScene},   {"speckle", SpeckleScene}, {"tie", TieScene},
};
inline constexpr int kBenchSceneCount = sizeof kBenchScenes / sizeof kBenchScenes[0];

// Draws the scene's frame into `framebuffer` with `state` (whose camera the scene's camera
// replaces first): RenderFrame, or for fixed angles the same path at those angles. Returns the
// march's count of rays left to the reference.
std::int32_t DrawScene(const Scene& scene, RenderState& state, std::uint32_t* framebuffer);

// Cells read by the reference march over `count` rays (sky rays read none).
std::int64_t CountSamples(const ViewRay* rays, std::int32_t count, const HeightMap& map,
                          MarchOrigin origin);
