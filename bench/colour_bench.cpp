// The colour pass over one drawn frame: by a palette alone, and by a colour map per cell.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "render/colour.h"
#include "render/frame.h"
#include "render/march_table.h"
#include "render/render_frame.h"
#include "terrain/builtin_terrain.h"
#include "terrain/height_map.h"

namespace {

// A frame of the islands terrain with its hit cells, and a colour map of every cell's own colour.
struct ColourScene {
    std::vector<std::uint32_t> grey = std::vector<std::uint32_t>(kFramePixels);
    std::vector<std::uint16_t> cells = std::vector<std::uint16_t>(kFramePixels);
    std::unique_ptr<ColourMap> map = std::make_unique<ColourMap>();

    ColourScene() {
        const auto detail = std::make_unique<DetailImage>();
        const auto heights = std::make_unique<HeightMap>();
        FindBuiltinTerrain("islands")->make(*detail);
        SynthesizeHeightMap(*heights, *detail);
        std::vector<ViewRay> rays(kFramePixels);
        RenderState state(rays.data(), *heights, SelectMarch());
        state.hitCells = cells.data();
        RenderFrame(state, 21, grey.data());
        for (int i = 0; i < kMapCells; ++i) {
            map->cells[i] = static_cast<std::uint32_t>(i) * 2654435761u >> 8;
        }
    }
};

void Colour(benchmark::State& state, bool withMap) {
    const ColourScene scene;
    std::vector<std::uint32_t> out(kFramePixels);
    for (auto _ : state) {
        ColourFrame(scene.grey.data(), scene.cells.data(), *FindPalette("earth"),
                    withMap ? scene.map.get() : nullptr, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

BENCHMARK_CAPTURE(Colour, palette, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Colour, colour_map, true)->Unit(benchmark::kMicrosecond);

}  // namespace
