// The heightmap's window maxima against their definition, cell by cell, on maps that put the
// highest cell at every place a window can have it: inside, on its edges and across the map's
// edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "terrain/map.h"
#include "terrain/window_maxima.h"
#include "tests/harness/random.h"

namespace {

// The maximum of the window of side `side` at (row, column) straight from the definition.
std::uint8_t DefinedMaximum(const HeightMap& map, int side, int row, int column) {
    std::uint8_t highest = 0;
    for (int r = row; r < row + side; ++r) {
        for (int c = column; c < column + side; ++c) {
            highest = std::max(highest, map.cells[(r & 0xFF) * kMapSide + (c & 0xFF)]);
        }
    }
    return highest;
}

int Mismatches(const HeightMap& map) {
    int mismatches = 0;
    for (int i = 0; i < kWindowSides; ++i) {
        for (int row = 0; row < kMapSide; ++row) {
            for (int column = 0; column < kMapSide; ++column) {
                mismatches += map.maxima.highest[i][row * kMapSide + column] !=
                              DefinedMaximum(map, kWindowSide[i], row, column);
            }
        }
    }
    return mismatches;
}

TEST(WindowMaxima, MatchTheirDefinitionOnRandomMaps) {
    static HeightMap map;
    Random random{21};
    for (int round = 0; round < 3; ++round) {
        // Sparse peaks over a low floor, so that a wrong window shows as a wrong maximum.
        for (auto& cell : map.cells) {
            cell = static_cast<std::uint8_t>(random.Below(64) == 0 ? random.Below(256)
                                                                   : random.Below(4));
        }
        FindWindowMaxima(map);
        EXPECT_EQ(Mismatches(map), 0) << "round " << round;
    }
}

TEST(WindowMaxima, ALonePeakReachesExactlyTheWindowsThatHoldIt) {
    // One cell of 200 on a floor of 1, inside the map and on its edges, where the windows that
    // hold it wrap.
    static HeightMap map;
    const int places[] = {0, 7, 128, 255};
    for (const int row : places) {
        for (const int column : places) {
            std::fill(std::begin(map.cells), std::end(map.cells), std::uint8_t{1});
            map.cells[row * kMapSide + column] = 200;
            FindWindowMaxima(map);
            ASSERT_EQ(Mismatches(map), 0) << "peak at row " << row << ", column " << column;
        }
    }
}

}  // namespace
