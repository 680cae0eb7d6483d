// The frame and its parts: every march of this build on each scene, and the re-march's cost.
#include <benchmark/benchmark.h>

#include <string>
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

// The marches of this build, by the names the benchmarks report; those a build lacks are null
// and reported as skipped.
struct NamedMarch {
    const char* name;
    MarchFn march;
};
#ifdef FLYOVER_X86
constexpr MarchFn kReferenceX87 = MarchRaysReferenceX87;
constexpr MarchFn kFastSse2 = MarchRaysFastSse2;
constexpr MarchFn kFastAvx2 = MarchRaysFastAvx2;
#else
constexpr MarchFn kReferenceX87 = nullptr;
constexpr MarchFn kFastSse2 = nullptr;
constexpr MarchFn kFastAvx2 = nullptr;
#endif
const NamedMarch kMarches[] = {
    {"reference", kReferenceX87},
    {"reference_soft", MarchRaysReferenceSoft},
    {"fast_portable", MarchRaysFastPortable},
    {"fast_sse2", kFastSse2},
    {"fast_avx2", kFastAvx2},
};
// The reference marches, for the cost of re-marching.
const NamedMarch kReferences[] = {{"reference", kReferenceX87},
                                  {"reference_soft", MarchRaysReferenceSoft}};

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

// One whole frame: camera, view rays and march (for the tie scene, at its fixed angles).
void FrameBenchmark(benchmark::State& state, const BenchScene& which, MarchFn march) {
    if (!Runnable(state, march)) {
        return;
    }
    const Scene scene = which.make();
    std::vector<ViewRay> table(kFramePixels);
    std::vector<std::uint32_t> framebuffer(kFramePixels);
    RenderState render{scene.camera, table.data(), scene.map, march};
    MarchStats stats;
    for (auto _ : state) {
        stats.remarched = DrawScene(scene, render, framebuffer.data());
        benchmark::DoNotOptimize(framebuffer.data());
        benchmark::ClobberMemory();
    }
    AddCounters(state,
                CountSamples(table.data(), kFramePixels, *scene.map, OriginOf(render.camera)),
                march, stats);
}

// A scene's frame drawn once: its view rays and the origin they were marched from.
struct DrawnScene {
    Scene scene;
    std::vector<ViewRay> table = std::vector<ViewRay>(kFramePixels);
    std::vector<std::uint32_t> framebuffer = std::vector<std::uint32_t>(kFramePixels);
    MarchOrigin origin{};
};

DrawnScene DrawOnce(const BenchScene& which) {
    DrawnScene drawn{which.make()};
    RenderState render{drawn.scene.camera, drawn.table.data(), drawn.scene.map,
                       MarchRaysFastPortable};
    DrawScene(drawn.scene, render, drawn.framebuffer.data());
    drawn.origin = OriginOf(render.camera);
    return drawn;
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
void MarchBenchmark(benchmark::State& state, const BenchScene& which, MarchFn march) {
    if (!Runnable(state, march)) {
        return;
    }
    DrawnScene d = DrawOnce(which);
    const HeightMap& map = *d.scene.map;
    const MarchStats stats = TimeMarch(state, march, d.table, map, d.origin, d.framebuffer);
    AddCounters(state, CountSamples(d.table.data(), kFramePixels, map, d.origin), march, stats);
}

// What re-marching costs a frame: the rays of the scene that a fast march leaves to the
// reference march (those the portable march flags, which are the near ones and no more), marched
// by `reference` alone.
void RemarchBenchmark(benchmark::State& state, const BenchScene& which, MarchFn reference) {
    if (!Runnable(state, reference)) {
        return;
    }
    DrawnScene d = DrawOnce(which);
    const HeightMap& map = *d.scene.map;
    std::vector<ViewRay> flagged;
    for (const ViewRay& ray : d.table) {
        std::uint32_t word = 0;
        if (MarchRaysFastPortable(&ray, 1, map, d.origin, &word).remarched != 0) {
            flagged.push_back(ray);
        }
    }
    TimeMarch(state, reference, flagged, map, d.origin, d.framebuffer);
    state.counters["rays"] = static_cast<double>(flagged.size());
}

void ViewRaysBenchmark(benchmark::State& state) {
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
BENCHMARK(ViewRaysBenchmark)->Name("BuildViewRays")->Unit(benchmark::kMicrosecond);

void HeightMapSynthesisBenchmark(benchmark::State& state) {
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
BENCHMARK(HeightMapSynthesisBenchmark)->Name("SynthesizeHeightMap")->Unit(benchmark::kMicrosecond);

using SceneBenchmark = void (*)(benchmark::State&, const BenchScene&, MarchFn);

// Registers `benchmark` as KIND/scene / march for every scene and every one of `marches`.
template <std::size_t kCount>
void RegisterEachScene(const char* kind, SceneBenchmark benchmark,
                       const NamedMarch (&marches)[kCount], benchmark::TimeUnit unit) {
    for (const BenchScene& scene : kBenchScenes) {
        for (const NamedMarch& march : marches) {
            const std::string name = std::string{kind} + "/" + scene.name + " / " + march.name;
            benchmark::RegisterBenchmark(name.c_str(), benchmark, scene, march.march)->Unit(unit);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    RegisterEachScene("Frame", FrameBenchmark, kMarches, benchmark::kMillisecond);
    RegisterEachScene("March", MarchBenchmark, kMarches, benchmark::kMillisecond);
    RegisterEachScene("Remarch", RemarchBenchmark, kReferences, benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
