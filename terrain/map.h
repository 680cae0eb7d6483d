// The two 256x256 byte grids of the terrain: the detail image read from disk and the heightmap
// synthesized from it, with the heightmap's window maxima. Cell (row, column) is at index
// row * 256 + column.
#pragma once

#include <cstdint>

inline constexpr int kMapSide = 256;
inline constexpr int kMapCells = kMapSide * kMapSide;

struct DetailImage {
    std::uint8_t cells[kMapCells];
};

// The highest cell of every square window of the heightmap, for three window sides: 2, 4 and 8
// cells (kWindowSide). Window (row, column) of side s covers rows row .. row + s - 1 and columns
// column .. column + s - 1, wrapping like the map; its maximum is highest[i][row * 256 + column]
// for the side kWindowSide[i]. A window starts at every cell, so any square of up to s cells a side
// lies in one window of side s, wherever it stands.
inline constexpr int kWindowSides = 3;
inline constexpr int kWindowSide[kWindowSides] = {2, 4, 8};

struct WindowMaxima {
    std::uint8_t highest[kWindowSides][kMapCells];
};

struct HeightMap {
    std::uint8_t cells[kMapCells];
    WindowMaxima maxima;  // of `cells`, found again whenever they change
};
