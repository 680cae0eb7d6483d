// The benchmark scenes' frame times in the WebAssembly build, for bench/web/run.js to call in
// node and in Chromium: the same frames as frame_bench.cpp's Frame benchmarks with the build's
// fast march.
#include <chrono>
#include <cstdint>
#include <vector>

#include "bench/scenes.h"
#include "render/frame.h"
#include "render/march_table.h"
#include "render/render_frame.h"

extern "C" {

// How many scenes there are: `which` below counts from 0 to one less.
std::int32_t SceneCount() {
    return kBenchSceneCount;
}

// The name of scene `which`, as the native benchmarks report it.
const char* SceneName(std::int32_t which) {
    return kBenchScenes[which].name;
}

// Renders `frames` frames of scene `which`, each from the scene's camera, and returns the mean
// milliseconds per frame.
double TimeSceneFrames(std::int32_t which, std::int32_t frames) {
    const Scene scene = kBenchScenes[which].make();
    std::vector<ViewRay> table(kFramePixels);
    std::vector<std::uint32_t> framebuffer(kFramePixels);
    RenderState render(table.data(), *scene.map, SelectMarch(), scene.camera);
    const auto begin = std::chrono::steady_clock::now();
    for (std::int32_t i = 0; i < frames; ++i) {
        DrawScene(scene, render, framebuffer.data());
    }
    const std::chrono::duration<double, std::milli> spent =
        std::chrono::steady_clock::now() - begin;
    return spent.count() / frames;
}
}
