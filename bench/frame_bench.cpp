// The frame and its parts: every march of the table on each scene, with and without the hit
// cells, and the re-march's cost.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bench/scenes.h"
#include "render/camera.h"
#include "render/fpu.h"
#include "render/frame.h"
#include "render/march_table.h"
#include "render/render_frame.h"
#include "render/view_rays.h"
#include "terrain/height_map.h"

namespace {

// A march as the benchmarks report it: KIND_NAME, "reference_soft" or "fast_avx2".
std::string BenchName(const MarchEntry& entry) {
    return std::string(entry.kind == MarchKind::kReference ? "reference_" : "fast_") + entry.name;
}

// The portable march, whose flags are exactly the near rays and which runs everywhere.
MarchFn PortableMarch() {
    return FindMarch("portable")->march;
}

// Whether `march` can run here; if not the benchmark is reported as skipped.
bool Runnable(benchmark::State& state, const MarchEntry& march) {
    if (!march.runsHere()) {
        state.SkipWithError("this processor does not run this march");
        return false;
    }
    return true;
}

// Time per call and per sample (as inverted rates: Google Benchmark prints them as times), the
// reference march's samples per call and, for a fast march, the rays it left to the reference
// and, when timed alone, the samples it read and passed over and its window maxima look-ups per
// call.
void AddCounters(benchmark::State& state, std::int64_t samples, const MarchEntry& march,
                 const MarchStats& stats) {
    using benchmark::Counter;
    state.counters["per_call"] =
        Counter(1.0, Counter::kIsIterationInvariantRate | Counter::kInvert);
    state.counters["per_sample"] = Counter(static_cast<double>(samples),
                                           Counter::kIsIterationInvariantRate | Counter::kInvert);
    state.counters["samples"] = static_cast<double>(samples);
    if (march.kind == MarchKind::kFast) {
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
void FrameBenchmark(benchmark::State& state, const BenchScene& which, const MarchEntry& march) {
    if (!Runnable(state, march)) {
        return;
    }
    const Scene scene = which.make();
    std::vector<ViewRay> table(kFramePixels);
    std::vector<std::uint32_t> framebuffer(kFramePixels);
    RenderState render(table.data(), *scene.map, march.march, scene.camera);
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
    RenderState render(drawn.table.data(), *drawn.scene.map, PortableMarch(), drawn.scene.camera);
    DrawScene(drawn.scene, render, drawn.framebuffer.data());
    drawn.origin = OriginOf(render.camera);
    return drawn;
}

// Times `march` over `rays`, writing hit cells to `hitCells` unless it is null; returns what the
// march reported.
MarchStats TimeMarch(benchmark::State& state, MarchFn march, const std::vector<ViewRay>& rays,
                     const HeightMap& map, MarchOrigin origin,
                     std::vector<std::uint32_t>& framebuffer, std::uint16_t* hitCells = nullptr) {
    SetExtendedPrecision();
    const auto count = static_cast<std::int32_t>(rays.size());
    MarchStats stats;
    for (auto _ : state) {
        stats = march(rays.data(), count, map, origin, framebuffer.data(), hitCells);
        benchmark::DoNotOptimize(framebuffer.data());
        benchmark::DoNotOptimize(hitCells);
        benchmark::ClobberMemory();
    }
    return stats;
}

// The march alone, on the frame's view rays, with the hit cells when `withCells`.
void MarchAlone(benchmark::State& state, const BenchScene& which, const MarchEntry& march,
                bool withCells) {
    if (!Runnable(state, march)) {
        return;
    }
    DrawnScene d = DrawOnce(which);
    const HeightMap& map = *d.scene.map;
    std::vector<std::uint16_t> hitCells(kFramePixels);
    const MarchStats stats = TimeMarch(state, march.march, d.table, map, d.origin, d.framebuffer,
                                       withCells ? hitCells.data() : nullptr);
    AddCounters(state, CountSamples(d.table.data(), kFramePixels, map, d.origin), march, stats);
}

void MarchBenchmark(benchmark::State& state, const BenchScene& which, const MarchEntry& march) {
    MarchAlone(state, which, march, false);
}

void MarchCellsBenchmark(benchmark::State& state, const BenchScene& which,
                         const MarchEntry& march) {
    MarchAlone(state, which, march, true);
}

// What re-marching costs a frame: the rays of the scene that a fast march leaves to the
// reference march (those the portable march flags, which are the near ones and no more), marched
// by `reference` alone.
void RemarchBenchmark(benchmark::State& state, const BenchScene& which,
                      const MarchEntry& reference) {
    if (!Runnable(state, reference)) {
        return;
    }
    DrawnScene d = DrawOnce(which);
    const HeightMap& map = *d.scene.map;
    const MarchFn portable = PortableMarch();
    std::vector<ViewRay> flagged;
    for (const ViewRay& ray : d.table) {
        std::uint32_t word = 0;
        if (portable(&ray, 1, map, d.origin, &word, nullptr).remarched != 0) {
            flagged.push_back(ray);
        }
    }
    TimeMarch(state, reference.march, flagged, map, d.origin, d.framebuffer);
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

using SceneBenchmark = void (*)(benchmark::State&, const BenchScene&, const MarchEntry&);

// Registers `benchmark` as KIND/scene / march for every scene (or only the worst and the typical
// one) and every march of the table (or only its reference marches).
void RegisterEachScene(const char* kind, SceneBenchmark benchmark, bool referencesOnly,
                       benchmark::TimeUnit unit, bool twoScenes = false) {
    for (const BenchScene& scene : kBenchScenes) {
        const std::string_view sceneName = scene.name;
        if (twoScenes && sceneName != "worst" && sceneName != "typical") {
            continue;
        }
        for (const MarchEntry& march : Marches()) {
            if (referencesOnly && march.kind != MarchKind::kReference) {
                continue;
            }
            const std::string name =
                std::string{kind} + "/" + scene.name + " / " + BenchName(march);
            benchmark::RegisterBenchmark(name.c_str(), benchmark, scene, march)->Unit(unit);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    RegisterEachScene("Frame", FrameBenchmark, false, benchmark::kMillisecond);
    RegisterEachScene("March", MarchBenchmark, false, benchmark::kMillisecond);
    RegisterEachScene("MarchCells", MarchCellsBenchmark, false, benchmark::kMillisecond, true);
    RegisterEachScene("Remarch", RemarchBenchmark, true, benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
