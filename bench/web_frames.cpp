// The benchmark scenes' frame times in the WebAssembly build, for bench/web/run.js to call in
// node and in Chromium: the same frames as frame_bench.cpp's Frame benchmarks with the build's
// fast march.
#include <chrono>
#include <cstdint>
#include <vector>

#include "bench/scenes.h"
#include "render/march_fast.h"
#include "render/render_frame.h"

extern "C" {

// Renders `frames` frames of scene `which` (0 worst, 1 typical, 2 tie, 3 shipped, 4 walk,
// 5 speckle), each from the scene's camera, and returns the mean milliseconds per frame.
double TimeSceneFrames(std::int32_t which, std::int32_t frames) {
    constexpr int kSide = 256;
    Scene (*const kScenes[])() = {WorstScene,   TypicalScene, TieScene,
                                  ShippedScene, WalkScene,    SpeckleScene};
    const Scene scene = kScenes[which]();
    std::vector<ViewRay> table(kSide * kSide);
    std::vector<std::uint32_t> framebuffer(kSide * kSide);
    RenderState render{scene.camera, table.data(), scene.map, SelectMarch()};
    const auto begin = std::chrono::steady_clock::now();
    for (std::int32_t i = 0; i < frames; ++i) {
        render.camera = scene.camera;
        if (which == 2) {
            DrawTieFrame(render, framebuffer.data());
        } else {
            RenderFrame(render, scene.elapsedMs, framebuffer.data(), kSide, kSide);
        }
    }
    const std::chrono::duration<double, std::milli> spent =
        std::chrono::steady_clock::now() - begin;
    return spent.count() / frames;
}
}
