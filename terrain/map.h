// The two 256x256 byte grids of the terrain: the detail image read from disk and the heightmap
// synthesized from it, with the heightmap's block maxima. Cell (row, column) is at index
// row * 256 + column.
#pragma once

#include <cstdint>

inline constexpr int kMapSide = 256;
inline constexpr int kMapCells = kMapSide * kMapSide;

struct DetailImage {
    std::uint8_t cells[kMapCells];
};

// The highest cell of square blocks of the heightmap, at six levels i of side w =
// 2^kBlockSideLog2[i]: 4, 8, 16, 32, 64 and 256 cells. Block (R, C) of side w covers rows R*w - 1
// .. R*w + w - 1 and the same columns, wrapping like the map: its own cells and the row and column
// just below it, so that it also holds every cell one below a cell of the block. Level i's block
// (R, C) is highest[kBlockLevelStart[i] + R * (256 / w) + C].
inline constexpr int kBlockLevels = 6;
inline constexpr int kBlockSideLog2[kBlockLevels] = {2, 3, 4, 5, 6, 8};
inline constexpr int kBlockLevelStart[kBlockLevels] = {0, 4096, 5120, 5376, 5440, 5456};
inline constexpr int kBlockMaximaSize = 5457;
static_assert(kBlockLevelStart[1] == 64 * 64 && kBlockLevelStart[5] == 5456, "level sizes");

struct BlockMaxima {
    std::uint8_t highest[kBlockMaximaSize];
};

struct HeightMap {
    std::uint8_t cells[kMapCells];
    BlockMaxima maxima;  // of `cells`, found again whenever they change
};
