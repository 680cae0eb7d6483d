// The frame and its parts, the fast march beside the reference march.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/scenes.h"
#include "render/camera.h"
#include "render/fpu.h"
#include "render/march_fast.h"
#include "render/render_frame.h"
#include "render/view_rays.h"
#include "terrain/height_map.h"

namespace {

constexpr int kSide = 256;
constexpr int kRays = kSide * kSide;

enum class Which { kWorst, kTypical, kTie };

Scene MakeScene(Which which) {
    switch (which) {
        case Which::kWorst:
            return WorstScene();
        case Which::kTypical:
            return TypicalScene();
        default:
            return TieScene();
    }
}

// Milliseconds per frame and nanoseconds per sample, both from the time per iteration.
void AddCounters(benchmark::State& state, std::int64_t samples, bool fast) {
    using benchmark::Counter;
    state.counters["ms/frame"] =
        Counter(1e-3, Counter::kIsIterationInvariantRate | Counter::kInvert);
    state.counters["ns/sample"] = Counter(static_cast<double>(samples) * 1e-9,
                                          Counter::kIsIterationInvariantRate | Counter::kInvert);
    state.counters["samples"] = static_cast<double>(samples);
    if (fast) {
        state.counters["remarched"] = FastMarchRedoCount();
    }
}

// One whole frame: camera, view rays and march (for the tie scene, with the angles at 0).
void Frame(benchmark::State& state, Which which, MarchFn march) {
    const Scene scene = MakeScene(which);
    std::vector<ViewRay> table(kRays);
    std::vector<std::uint32_t> framebuffer(kRays);
    RenderState render{scene.camera, table.data(), scene.map, march};
    for (auto _ : state) {
        render.camera = scene.camera;
        if (which == Which::kTie) {
            DrawTieFrame(render, framebuffer.data());
        } else {
            RenderFrame(render, scene.elapsedMs, framebuffer.data(), kSide, kSide);
        }
        benchmark::DoNotOptimize(framebuffer.data());
        benchmark::ClobberMemory();
    }
    const std::int64_t samples =
        CountSamples(table.data(), kRays, scene.map->cells, OriginOf(render.camera));
    AddCounters(state, samples, march != MarchRaysSimple);
}

BENCHMARK_CAPTURE(Frame, worst / simple, Which::kWorst, MarchRaysSimple)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Frame, worst / fast_sse2, Which::kWorst, MarchRaysFastSse2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Frame, worst / fast_avx2, Which::kWorst, MarchRaysFastAvx2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Frame, typical / simple, Which::kTypical, MarchRaysSimple)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Frame, typical / fast_sse2, Which::kTypical, MarchRaysFastSse2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Frame, typical / fast_avx2, Which::kTypical, MarchRaysFastAvx2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Frame, tie / simple, Which::kTie, MarchRaysSimple)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Frame, tie / fast_sse2, Which::kTie, MarchRaysFastSse2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Frame, tie / fast_avx2, Which::kTie, MarchRaysFastAvx2)
    ->Unit(benchmark::kMillisecond);

void ViewRays(benchmark::State& state) {
    std::vector<ViewRay> table(kRays);
    CameraState camera{};
    const ViewAngles angles = AdvanceCamera(camera, 1234567);
    SetExtendedPrecision();
    for (auto _ : state) {
        BuildViewRays(table.data(), angles.yz, angles.xy, angles.xz, kSide, kSide);
        benchmark::DoNotOptimize(table.data());
        benchmark::ClobberMemory();
    }
    state.counters["ms/frame"] = benchmark::Counter(
        1e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(ViewRays)->Name("BuildViewRays")->Unit(benchmark::kMicrosecond);

void HeightMapSynthesis(benchmark::State& state) {
    static DetailImage detail;
    static HeightMap map;
    for (auto& cell : detail.cells) {
        cell = 17;
    }
    for (auto _ : state) {
        SynthesizeHeightMap(map, detail);
        benchmark::DoNotOptimize(map.cells);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(HeightMapSynthesis)->Name("SynthesizeHeightMap")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
