// The two 256x256 byte grids of the terrain: the detail image read from disk and the heightmap
// synthesized from it. Cell (row, column) is at index row * 256 + column.
#pragma once

#include <cstdint>

inline constexpr int kMapSide = 256;
inline constexpr int kMapCells = kMapSide * kMapSide;

struct DetailImage {
    std::uint8_t cells[kMapCells];
};

struct HeightMap {
    std::uint8_t cells[kMapCells];
};
