// The frame and its parts: every march of this build on each scene, and the re-march's cost.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/scenes.h"
#include "render/camera.h"
#include "render/fpu.h"
#include "render/frame.h"
#include "render/march_fast.h"
#include "render/render_frame.h"
#include "render/view_rays.h"
#include "terrain/height_map.h"

namespace {

// The marches of this build; those a build lacks are null and reported as skipped.
#ifdef FLYOVER_X86
constexpr MarchFn kReferenceX87 = MarchRaysReference;
constexpr MarchFn kFastSse2 = MarchRaysFastSse2;
constexpr MarchFn kFastAvx2 = MarchRaysFastAvx2;
#else
constexpr MarchFn kReferenceX87 = nullptr;
constexpr MarchFn kFastSse2 = nullptr;
constexpr MarchFn kFastAvx2 = nullptr;
#endif

enum class Which { kWorst, kTypical, kShipped, kWalk, kSpeckle, kTie };

Scene MakeScene(Which which) {
    switch (which) {
        case Which::kWorst:
            return WorstScene();
        case Which::kTypical:
            return TypicalScene();
        case Which::kShipped:
            return ShippedScene();
        case Which::kWalk:
            return WalkScene();
        case Which::kSpeckle:
            return SpeckleScene();
        default:
            return TieScene();
    }
}

// Whether `march` can run here; if not the benchmark is reported as skipped.
bool Runnable(benchmark::State& state, MarchFn march) {
    if (march == nullptr) {
        state.SkipWithError("this build has no such march");
        return false;
    }
#ifdef FLYOVER_X86
    if (march == MarchRaysFastAvx2 && !CpuHasAvx2()) {
        state.SkipWithError("this processor has no AVX2");
        return false;
    }
#endif
    return true;
}

// Time per call and per sample (as inverted rates: Google Benchmark prints them as times), the
// reference march's samples per call and, for a fast march, the rays it left to the reference
// and, when timed alone, the samples it read and passed over and its window maxima look-ups per
// call.
void AddCounters(benchmark::State& state, std::int64_t samples, MarchFn march,
                 const MarchStats& stats) {
    using benchmark::Counter;
    state.counters["per_call"] =
        Counter(1.0, Counter::kIsIterationInvariantRate | Counter::kInvert);
    state.counters["per_sample"] = Counter(static_cast<double>(samples),
                                           Counter::kIsIterationInvariantRate | Counter::kInvert);
    state.counters["samples"] = static_cast<double>(samples);
    if (march != kReferenceX87 && march != MarchRaysReferenceSoft) {
        state.counters["remarched"] = stats.remarched;
        if (stats.windowTests != 0) {
            // The samples the reference march takes that the fast one reads.
            state.counters["visited"] = static_cast<double>(samples - stats.skipped);
            state.counters["skipped"] = static_cast<double>(stats.skipped);
            state.counters["window_tests"] = static_cast<double>(stats.windowTests);
        }
    }
}

// One whole frame: camera, view rays and march (for the tie scene, with the angles at 0).
void Frame(benchmark::State& state, Which which, MarchFn march) {
    if (!Runnable(state, march)) {
        return;
    }
    const Scene scene = MakeScene(which);
    std::vector<ViewRay> table(kFramePixels);
    std::vector<std::uint32_t> framebuffer(kFramePixels);
    RenderState render{scene.camera, table.data(), scene.map, march};
    MarchStats stats;
    for (auto _ : state) {
        render.camera = scene.camera;
        if (which == Which::kTie) {
            stats.remarched = DrawTieFrame(render, framebuffer.data());
        } else {
            stats.remarched =
                RenderFrame(render, scene.elapsedMs, framebuffer.data(), kFrameWidth, kFrameHeight);
        }
        benchmark::DoNotOptimize(framebuffer.data());
        benchmark::ClobberMemory();
    }
    AddCounters(state,
                CountSamples(table.data(), kFramePixels, *scene.map, OriginOf(render.camera)),
                march, stats);
}

// Draws the scene's frame once, leaving its view rays in `table`; returns the frame's origin.
MarchOrigin DrawOnce(const Scene& scene, Which which, std::vector<ViewRay>& table,
                     std::vector<std::uint32_t>& framebuffer) {
    table.resize(kFramePixels);
    framebuffer.resize(kFramePixels);
    RenderState render{scene.camera, table.data(), scene.map, MarchRaysFastPortable};
    if (which == Which::kTie) {
        DrawTieFrame(render, framebuffer.data());
    } else {
        RenderFrame(render, scene.elapsedMs, framebuffer.data(), kFrameWidth, kFrameHeight);
    }
    return OriginOf(render.camera);
}

// Times `march` over `rays`; returns what the march reported.
MarchStats TimeMarch(benchmark::State& state, MarchFn march, const std::vector<ViewRay>& rays,
                     const HeightMap& map, MarchOrigin origin,
                     std::vector<std::uint32_t>& framebuffer) {
    SetExtendedPrecision();
    const auto count = static_cast<std::int32_t>(rays.size());
    MarchStats stats;
    for (auto _ : state) {
        stats = march(rays.data(), count, map, origin, framebuffer.data());
        benchmark::DoNotOptimize(framebuffer.data());
        benchmark::ClobberMemory();
    }
    return stats;
}

// The march alone, on the frame's view rays.
void March(benchmark::State& state, Which which, MarchFn march) {
    if (!Runnable(state, march)) {
        return;
    }
    const Scene scene = MakeScene(which);
    std::vector<ViewRay> table;
    std::vector<std::uint32_t> framebuffer;
    const MarchOrigin origin = DrawOnce(scene, which, table, framebuffer);
    const MarchStats stats = TimeMarch(state, march, table, *scene.map, origin, framebuffer);
    AddCounters(state, CountSamples(table.data(), kFramePixels, *scene.map, origin), march, stats);
}

#define FLYOVER_SCENE_BENCHMARKS(fn, scene, which)                                                 \
    BENCHMARK_CAPTURE(fn, scene / reference, which, kReferenceX87)->Unit(benchmark::kMillisecond); \
    BENCHMARK_CAPTURE(fn, scene / reference_soft, which, MarchRaysReferenceSoft)                   \
        ->Unit(benchmark::kMillisecond);                                                           \
    BENCHMARK_CAPTURE(fn, scene / fast_portable, which, MarchRaysFastPortable)                     \
        ->Unit(benchmark::kMillisecond);                                                           \
    BENCHMARK_CAPTURE(fn, scene / fast_sse2, which, kFastSse2)->Unit(benchmark::kMillisecond);     \
    BENCHMARK_CAPTURE(fn, scene / fast_avx2, which, kFastAvx2)->Unit(benchmark::kMillisecond)

// What re-marching costs a frame: the rays of the scene that a fast march leaves to the
// reference march (those the portable march flags, which are the near ones and no more), marched
// by `reference` alone.
void Remarch(benchmark::State& state, Which which, MarchFn reference) {
    if (!Runnable(state, reference)) {
        return;
    }
    const Scene scene = MakeScene(which);
    std::vector<ViewRay> table;
    std::vector<std::uint32_t> framebuffer;
    const MarchOrigin origin = DrawOnce(scene, which, table, framebuffer);
    std::vector<ViewRay> flagged;
    for (const ViewRay& ray : table) {
        std::uint32_t word = 0;
        if (MarchRaysFastPortable(&ray, 1, *scene.map, origin, &word).remarched != 0) {
            flagged.push_back(ray);
        }
    }
    TimeMarch(state, reference, flagged, *scene.map, origin, framebuffer);
    state.counters["rays"] = static_cast<double>(flagged.size());
}

#define FLYOVER_REMARCH_BENCHMARKS(scene, which)                                      \
    BENCHMARK_CAPTURE(Remarch, scene / reference, which, kReferenceX87)               \
        ->Unit(benchmark::kMicrosecond);                                              \
    BENCHMARK_CAPTURE(Remarch, scene / reference_soft, which, MarchRaysReferenceSoft) \
        ->Unit(benchmark::kMicrosecond)

FLYOVER_SCENE_BENCHMARKS(Frame, worst, Which::kWorst);
FLYOVER_SCENE_BENCHMARKS(Frame, typical, Which::kTypical);
FLYOVER_SCENE_BENCHMARKS(Frame, shipped, Which::kShipped);
FLYOVER_SCENE_BENCHMARKS(Frame, walk, Which::kWalk);
FLYOVER_SCENE_BENCHMARKS(Frame, speckle, Which::kSpeckle);
FLYOVER_SCENE_BENCHMARKS(Frame, tie, Which::kTie);
FLYOVER_SCENE_BENCHMARKS(March, worst, Which::kWorst);
FLYOVER_SCENE_BENCHMARKS(March, typical, Which::kTypical);
FLYOVER_SCENE_BENCHMARKS(March, shipped, Which::kShipped);
FLYOVER_SCENE_BENCHMARKS(March, walk, Which::kWalk);
FLYOVER_SCENE_BENCHMARKS(March, speckle, Which::kSpeckle);
FLYOVER_SCENE_BENCHMARKS(March, tie, Which::kTie);
FLYOVER_REMARCH_BENCHMARKS(worst, Which::kWorst);
FLYOVER_REMARCH_BENCHMARKS(typical, Which::kTypical);
FLYOVER_REMARCH_BENCHMARKS(tie, Which::kTie);

void ViewRays(benchmark::State& state) {
    std::vector<ViewRay> table(kFramePixels);
    CameraState camera{};
    const ViewAngles angles = AdvanceCamera(camera, 1234567);
    SetExtendedPrecision();
    for (auto _ : state) {
        BuildViewRays(table.data(), angles.yz, angles.xy, angles.xz, kFrameWidth, kFrameHeight);
        benchmark::DoNotOptimize(table.data());
        benchmark::ClobberMemory();
    }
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
