// The benchmark scenes: their maps and cameras, how a scene's frame is drawn, and its samples.
#include "bench/scenes.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "render/frame.h"
#include "terrain/height_map.h"
#include "terrain/shipped_detail.h"
#include "terrain/window_maxima.h"
#include "tests/harness/random.h"

namespace {

// Value noise over four octaves, 1..64, like a dim photograph.
void NoiseDetail(DetailImage& detail) {
    static std::uint8_t lattice[kMapCells];
    Random{42}.Fill(lattice, kMapCells);
    for (int r = 0; r < kMapSide; ++r) {
        for (int c = 0; c < kMapSide; ++c) {
            int sum = 0;
            for (int octave = 2; octave <= 5; ++octave) {
                // Each octave reads the lattice in blocks of 4, 8, 16 or 32 cells, without
                // interpolation: at r = 40, c = 9, octave 3 reads row 5, column 1, index 1281.
                sum += lattice[((r >> octave) << 8 | (c >> octave)) & 0xFFFF];
            }
            // Four bytes sum to at most 1020, and 1020 / 16 = 63, so the result tops out at 64 and
            // is never zero.
            detail.cells[r * kMapSide + c] = static_cast<std::uint8_t>(1 + sum / 16);
        }
    }
}

// The map of the deposit walk alone: a detail image of ones.
void SynthesizeWalk(HeightMap& map) {
    static DetailImage detail;
    std::fill(std::begin(detail.cells), std::end(detail.cells), std::uint8_t{1});
    SynthesizeHeightMap(map, detail);
}

// The camera of the scenes drawn mid flight.
constexpr CameraState kMidFlight{0.0f, -54321.0f, 0.0f, 3.9f};
constexpr std::int32_t kMidFlightMs = 1234567;

}  // namespace

// The map is never written, so its cells all stay zero. It is static because the scene keeps only
// a pointer to it.
Scene WorstScene() {
    static HeightMap map{};
    return {&map, {0.0f, -20000.0f, 0.0f, 1.0f}, 960};
}

Scene ShippedScene() {
    static HeightMap map;
    static DetailImage detail;
    MakeShippedDetail(detail);
    SynthesizeHeightMap(map, detail);
    return {&map, kMidFlight, kMidFlightMs};
}

Scene WalkScene() {
    static HeightMap map;
    SynthesizeWalk(map);
    return {&map, kMidFlight, kMidFlightMs};
}

Scene SpeckleScene() {
    static HeightMap map;
    SynthesizeWalk(map);
    Random random{11};
    for (int block = 0; block < kMapCells / 16; ++block) {
        // One cell in each 4 by 4 block is raised, with 64 blocks to a row: block 130 starts at
        // row 8, column 8, before the random offsets.
        const int row = (block / 64) * 4 + static_cast<int>(random.Below(4));
        const int column = (block % 64) * 4 + static_cast<int>(random.Below(4));
        map.cells[row * kMapSide + column] = 255;
    }
    // The cells changed after synthesis, so maxima found earlier would miss the new peaks; this
    // must follow the last write.
    FindWindowMaxima(map);
    return {&map, kMidFlight, kMidFlightMs};
}

Scene TypicalScene() {
    static HeightMap map;
    static DetailImage detail;
    NoiseDetail(detail);
    SynthesizeHeightMap(map, detail);
    return {&map, kMidFlight, kMidFlightMs};
}

Scene TieScene() {
    static HeightMap map;
    Random random{7};
    for (auto& cell : map.cells) {
        cell = static_cast<std::uint8_t>(random.Next() % 40);
    }
    FindWindowMaxima(map);
    // With fixed angles set, DrawScene ignores the elapsed time of 0. The x and y values lie
    // exactly halfway between integers.
    return {&map, {-12.5f, -1000.5f, 2432.0f, 0.0f}, 0, true, {0.0f, 0.0f, 0.0f}};
}

std::int32_t DrawScene(const Scene& scene, RenderState& state, std::uint32_t* framebuffer) {
    // Setting the camera before every draw makes repeated timed calls start from the same place,
    // even if drawing moves it.
    state.camera = scene.camera;
    return scene.fixedAngles ? DrawFrameAt(state, scene.angles, framebuffer)
                             : RenderFrame(state, scene.elapsedMs, framebuffer);
}

std::int64_t CountSamples(const ViewRay* rays, std::int32_t count, const HeightMap& map,
                          MarchOrigin origin) {
    // The reference march needs somewhere to write its pixels; they are discarded and only the
    // sample count is returned.
    std::vector<std::uint32_t> words(static_cast<std::size_t>(count));
    return MarchEachRay(MarchRayReference, rays, 0, count, map.cells, origin, words.data(),
                        nullptr);
}
