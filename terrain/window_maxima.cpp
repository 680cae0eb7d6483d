// Each side's windows from the side before: a window of side 2s is the highest of the four windows
// of side s at its corners.
#include "terrain/window_maxima.h"

#include <algorithm>
#include <cstdint>

namespace {

// The highest of the four windows of `from` (side `side`) that make up each window of side
// 2 * side, written to `to`.
void DoubleSide(const std::uint8_t* from, int side, std::uint8_t* to) {
    for (int row = 0; row < kMapSide; ++row) {
        const int below = ((row + side) & (kMapSide - 1)) * kMapSide;
        for (int column = 0; column < kMapSide; ++column) {
            const int right = (column + side) & (kMapSide - 1);
            to[row * kMapSide + column] =
                std::max({from[row * kMapSide + column], from[row * kMapSide + right],
                          from[below + column], from[below + right]});
        }
    }
}

}  // namespace

void FindWindowMaxima(HeightMap& map) {
    static_assert(kWindowSide[0] == 2 && kWindowSide[1] == 4 && kWindowSide[2] == 8,
                  "each side doubles the one before");
    DoubleSide(map.cells, 1, map.maxima.highest[0]);
    for (int i = 1; i < kWindowSides; ++i) {
        DoubleSide(map.maxima.highest[i - 1], kWindowSide[i - 1], map.maxima.highest[i]);
    }
}
