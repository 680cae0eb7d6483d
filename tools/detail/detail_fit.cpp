#include "tools/detail/detail_fit.h"

#include <algorithm>
#include <cstdlib>

#include "terrain/height_map.h"

namespace {

constexpr int kDetailOffset = 128;  // a heightmap cell takes the detail byte this far on
constexpr int kLevelStep = 32;      // the walk deposits multiples of this

}  // namespace

int ReachableHeight(int walkLevel, int target) {
    const int walkBits = walkLevel / kLevelStep;
    int best = 0;
    int bestDistance = 256;
    // Each set of top bits that includes the walk's gives one band of 32 reachable heights.
    for (int bits = 0; bits < 256 / kLevelStep; ++bits) {
        if ((bits & walkBits) != walkBits) {
            continue;
        }
        const int height = std::clamp(target, bits * kLevelStep, bits * kLevelStep + 31);
        if (std::abs(height - target) < bestDistance) {
            bestDistance = std::abs(height - target);
            best = height;
        }
    }
    return best;
}

void FitDetailImage(const std::uint8_t* heights, DetailImage& image) {
    static DetailImage ones;
    static HeightMap walk;
    // A detail byte of 1 adds nothing, so this map is the deposit walk alone.
    std::fill(ones.cells, ones.cells + kMapCells, std::uint8_t{1});
    SynthesizeHeightMap(walk, ones);
    for (int i = 0; i < kMapCells; ++i) {
        // The cell takes (byte - 1) ORed in; a reachable height always includes the walk's bits.
        const int height = ReachableHeight(walk.cells[i], heights[i]);
        image.cells[(i + kDetailOffset) % kMapCells] = static_cast<std::uint8_t>(height + 1);
    }
}
