// Heights fitted to the deposit walk: the reachable height nearest each, as a detail image.
#include "terrain/detail_fit.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "terrain/height_map.h"

int ReachableHeight(int walkLevel, int target) {
    const int walkBits = walkLevel / kWalkDeposit;
    int best = 0;
    int bestDistance = 256;
    // Each set of top bits that includes the walk's gives one band of reachable heights.
    for (int bits = 0; bits < 256 / kWalkDeposit; ++bits) {
        if ((bits & walkBits) != walkBits) {
            continue;
        }
        const int low = bits * kWalkDeposit;
        const int height = std::clamp(target, low, low + kWalkDeposit - 1);
        if (std::abs(height - target) < bestDistance) {
            bestDistance = std::abs(height - target);
            best = height;
        }
    }
    return best;
}

void FitDetailImage(const std::uint8_t* heights, DetailImage& image) {
    const auto ones = std::make_unique<DetailImage>();
    const auto walk = std::make_unique<HeightMap>();
    // A detail byte of 1 adds nothing, so this map is the deposit walk alone.
    std::fill(ones->cells, ones->cells + kMapCells, std::uint8_t{1});
    SynthesizeHeightMap(*walk, *ones);
    for (int i = 0; i < kMapCells; ++i) {
        // The cell takes (byte - 1) ORed in; a reachable height always includes the walk's bits.
        const int height = ReachableHeight(walk->cells[i], heights[i]);
        image.cells[(i + kDetailOffset) % kMapCells] = static_cast<std::uint8_t>(height + 1);
    }
}

void MakeDetailImage(const DetailNoise& noise, HeightRange range, DetailImage& image) {
    std::vector<std::uint8_t> heights(kMapCells);
    MakeNoiseHeights(noise, range, heights.data());
    FitDetailImage(heights.data(), image);
}
