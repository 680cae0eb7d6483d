// Colour laid over a drawn frame: the grey frame RenderFrame draws, with the cell each ground
// pixel's ray hit, recoloured by a palette of the grey level or by a map of one colour per cell.
// The grey frame itself is never changed; colour is a separate pass after it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "terrain/map.h"

// How a palette colours a frame: `sky` for every sky word, ground[g] for a ground pixel of grey g.
// Words are 0xXXRRGGBB (bytes blue, green, red, X from the lowest address), as the frame's own.
struct Palette {
    const char* name;  // lower-case letters
    const char* what;  // a few words
    std::uint32_t sky;
    std::array<std::uint32_t, 256> ground;
};

// Every palette, "grey" first: the identity, the frame's own words.
std::span<const Palette> Palettes();

// The palette named `name`, or null when there is none of that name.
const Palette* FindPalette(std::string_view name);

// One colour per heightmap cell, 0x00RRGGBB, cell (row, column) at row * 256 + column.
struct ColourMap {
    std::uint32_t cells[kMapCells];
};

// Reads a colour map from its bytes (kColourMapBytes: red, green, blue per cell, row-major;
// terrain/picture_colour.h).
void ColourMapFromBytes(const std::uint8_t* rgb, ColourMap& map);

// Writes to out[0..kFramePixels) the frame `grey` recoloured. A sky word (kSkyWord) becomes
// palette.sky. A ground word of grey g becomes palette.ground[g] without a map; with one, each
// channel c of the colour of the cell hitCells[i] becomes (c * (g + 64) + 159) / 319 (rounded to
// nearest: the full colour at g = 255, a fifth of it at g = 0, so the relief stays visible) under
// the ground word's top byte 0x77. `hitCells` is read only when `map` is given. With the "grey"
// palette and no map, out is grey word for word.
void ColourFrame(const std::uint32_t* grey, const std::uint16_t* hitCells, const Palette& palette,
                 const ColourMap* map, std::uint32_t* out);
