// Steered frames at the steering's extremes against today's worst scene, with the program's
// march: whether the steering can make a frame dearer than the automatic flight's dearest.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/scenes.h"
#include "render/frame.h"
#include "render/march_table.h"
#include "render/render_frame.h"
#include "render/steer.h"

namespace {

// The view and the camera of a steered scene: the steering as it stands, the bob's phase and,
// when not 0, the time in place of the scene's own.
struct Steering {
    SteerState steer;
    float bobPhase;
    std::int32_t elapsedMs = 0;
};

constexpr float kBobLowest = 4.712389f;  // sin = -1: the camera at its lowest
constexpr float kBobHighest = 1.5707964f;

// `base`'s map seen from its camera once one steered frame at `steering` has moved it.
Scene SteeredScene(Scene (*base)(), Steering steering) {
    Scene scene = base();
    scene.camera.bobPhase = steering.bobPhase;
    if (steering.elapsedMs != 0) {
        scene.elapsedMs = steering.elapsedMs;
    }
    SteerState steer = steering.steer;
    scene.angles = AdvanceSteeredCamera(scene.camera, steer, Controls{}, scene.elapsedMs);
    scene.fixedAngles = true;
    return scene;
}

// One whole frame (view rays and march) of `scene` with the program's march; the worst scene
// itself when `steering` is null.
void SteeredFrame(benchmark::State& state, Scene (*base)(), const Steering* steering) {
    const Scene scene = steering != nullptr ? SteeredScene(base, *steering) : base();
    std::vector<ViewRay> table(kFramePixels);
    std::vector<std::uint32_t> framebuffer(kFramePixels);
    RenderState render(table.data(), *scene.map, SelectMarch(), scene.camera);
    std::int32_t remarched = 0;
    for (auto _ : state) {
        remarched = DrawScene(scene, render, framebuffer.data());
        benchmark::DoNotOptimize(framebuffer.data());
        benchmark::ClobberMemory();
    }
    state.counters["remarched"] = remarched;
}

// The extremes: the view fully lowered, level or fully raised, at the lowest or the highest
// altitude, a quarter or an eighth of a turn across the rows.
constexpr Steering kDownLow{{0, kMinPitch, kMinAltitude}, kBobLowest};
constexpr Steering kDownLowTurned{{kAngleUnits / 4, kMinPitch, kMinAltitude}, kBobLowest};
constexpr Steering kLevelLow{{0, 0, kMinAltitude}, kBobLowest};
constexpr Steering kUpLow{{0, kMaxPitch, kMinAltitude}, kBobLowest};
constexpr Steering kDownHigh{{0, kMinPitch, kMaxAltitude}, kBobHighest};
constexpr Steering kLevelHigh{{kAngleUnits / 8, 0, kMaxAltitude}, kBobHighest};
constexpr Steering kUpHigh{{0, kMaxPitch, kMaxAltitude}, kBobHighest};
// The automatic flight itself at its dearest: at the top of its bob with its view at its
// shallowest (the first angle at pi/8, 5,108 ms in), no steering.
constexpr std::int32_t kShallowestMs = 5108;
constexpr Steering kAutomaticShallowHigh{{}, kBobHighest, kShallowestMs};

}  // namespace

BENCHMARK_CAPTURE(SteeredFrame, worst_unsteered, WorstScene, nullptr)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SteeredFrame, walk_unsteered_shallow_high, WalkScene, &kAutomaticShallowHigh)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SteeredFrame, walk_down_low, WalkScene, &kDownLow)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SteeredFrame, walk_down_low_turned, WalkScene, &kDownLowTurned)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SteeredFrame, walk_level_low, WalkScene, &kLevelLow)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SteeredFrame, walk_up_low, WalkScene, &kUpLow)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SteeredFrame, walk_down_high, WalkScene, &kDownHigh)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SteeredFrame, walk_level_high, WalkScene, &kLevelHigh)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SteeredFrame, walk_up_high, WalkScene, &kUpHigh)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SteeredFrame, zeros_down_high, WorstScene, &kDownHigh)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SteeredFrame, shipped_down_high, ShippedScene, &kDownHigh)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SteeredFrame, zeros_down_low, WorstScene, &kDownLow)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SteeredFrame, zeros_level_low, WorstScene, &kLevelLow)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SteeredFrame, shipped_down_low, ShippedScene, &kDownLow)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SteeredFrame, shipped_level_low, ShippedScene, &kLevelLow)
    ->Unit(benchmark::kMillisecond);
