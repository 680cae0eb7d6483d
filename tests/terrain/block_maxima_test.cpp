// The heightmap's block maxima against their definition, cell by cell, on maps that put the
// highest cell at every place a block can have it: inside, on its edges, just below it and
// across the map's edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "terrain/block_maxima.h"
#include "terrain/map.h"
#include "tests/support/random.h"

namespace {

// The maximum of level `level`'s block (row, column) straight from the definition: the cells of
// rows row*w - 1 .. row*w + w - 1 and the same columns, wrapping.
std::uint8_t DefinedMaximum(const HeightMap& map, int level, int row, int column) {
    const int side = 1 << kBlockSideLog2[level];
    std::uint8_t highest = 0;
    for (int r = row * side - 1; r < (row + 1) * side; ++r) {
        for (int c = column * side - 1; c < (column + 1) * side; ++c) {
            highest = std::max(highest, map.cells[(r & 0xFF) * kMapSide + (c & 0xFF)]);
        }
    }
    return highest;
}

int Mismatches(const HeightMap& map) {
    int mismatches = 0;
    for (int level = 0; level < kBlockLevels; ++level) {
        const int blocks = kMapSide >> kBlockSideLog2[level];
        for (int row = 0; row < blocks; ++row) {
            for (int column = 0; column < blocks; ++column) {
                mismatches += map.maxima.highest[kBlockLevelStart[level] + row * blocks + column] !=
                              DefinedMaximum(map, level, row, column);
            }
        }
    }
    return mismatches;
}

TEST(BlockMaxima, MatchTheirDefinitionOnRandomMaps) {
    static HeightMap map;
    Random random{21};
    for (int round = 0; round < 4; ++round) {
        // Sparse peaks over a low floor, so that a wrong block shows as a wrong maximum.
        for (auto& cell : map.cells) {
            cell = static_cast<std::uint8_t>(random.Below(64) == 0 ? random.Below(256)
                                                                   : random.Below(4));
        }
        FindBlockMaxima(map);
        EXPECT_EQ(Mismatches(map), 0) << "round " << round;
    }
}

TEST(BlockMaxima, ALonePeakAtEveryEdgeOfABlock) {
    // One cell of 200 on a floor of 1: at a block's first and last row and column, just below a
    // block, and on the map's edges, where the block below is the last one of the map.
    static HeightMap map;
    const int places[] = {0, 1, 3, 4, 7, 8, 15, 16, 31, 32, 63, 64, 127, 128, 252, 255};
    for (const int row : places) {
        for (const int column : places) {
            std::fill(std::begin(map.cells), std::end(map.cells), std::uint8_t{1});
            map.cells[row * kMapSide + column] = 200;
            FindBlockMaxima(map);
            ASSERT_EQ(Mismatches(map), 0) << "peak at row " << row << ", column " << column;
        }
    }
}

}  // namespace
