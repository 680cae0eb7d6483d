// The block maxima of a heightmap: each level the maxima of the blocks of the level below.
#include "terrain/block_maxima.h"

#include <algorithm>
#include <cstdint>

void FindBlockMaxima(HeightMap& map) {
    std::uint8_t* finest = map.maxima.highest;
    std::fill_n(finest, 64 * 64, std::uint8_t{0});
    // A cell lies in its own block and, when it is the last of its block in a direction, in the
    // next block that way too (as the cell just below that block).
    for (int r = 0; r < kMapSide; ++r) {
        const int rows[2] = {r >> 2, ((r + 1) & (kMapSide - 1)) >> 2};
        for (int c = 0; c < kMapSide; ++c) {
            const int columns[2] = {c >> 2, ((c + 1) & (kMapSide - 1)) >> 2};
            const std::uint8_t cell = map.cells[r * kMapSide + c];
            for (const int row : rows) {
                for (const int column : columns) {
                    std::uint8_t& highest = finest[row * 64 + column];
                    highest = std::max(highest, cell);
                }
            }
        }
    }
    // Block (R, C) of a coarser level covers the rows and columns of the finer blocks it is
    // made of, the cells just below each included.
    for (int level = 1; level < kBlockLevels; ++level) {
        const int side = kMapSide >> kBlockSideLog2[level];  // blocks a side
        const int ratio = 1 << (kBlockSideLog2[level] - kBlockSideLog2[level - 1]);
        const std::uint8_t* finer = map.maxima.highest + kBlockLevelStart[level - 1];
        std::uint8_t* coarser = map.maxima.highest + kBlockLevelStart[level];
        for (int row = 0; row < side; ++row) {
            for (int column = 0; column < side; ++column) {
                std::uint8_t highest = 0;
                for (int i = 0; i < ratio * ratio; ++i) {
                    const int finerRow = ratio * row + i / ratio;
                    const int finerColumn = ratio * column + i % ratio;
                    highest = std::max(highest, finer[finerRow * (ratio * side) + finerColumn]);
                }
                coarser[row * side + column] = highest;
            }
        }
    }
}
