// What both screensavers show besides their window: a built-in terrain in place of the detail
// image, the palette their frames are coloured in, and the flight drawn in that palette.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/colour.h"
#include "render/flight.h"
#include "terrain/builtin_terrain.h"

struct SaverLook {
    const BuiltinTerrain* terrain = nullptr;  // null: the detail image
    const Palette* palette = nullptr;         // null: the terrain's own, else grey
};

// The palette `look` shows its frames in: its own, else its terrain's, else grey.
const Palette& ShownPalette(const SaverLook& look);

// Where a built-in terrain's detail image comes from: its own `make`, no file read.
DetailSource BuiltinTerrainDetail(const BuiltinTerrain& terrain);

// The built-in terrains' names, then the palettes', in table order: for the settings' lists.
std::vector<const char*> TerrainNameList();
std::vector<const char*> PaletteNameList();

// The same names as text, ", " between them and " or " before the last, for the help and the
// errors.
std::string TerrainNames();
std::string PaletteNames();

// A flight and the palette it is shown in.
struct ShownFlight {
    Flight flight;
    const Palette* palette = nullptr;       // null or grey: the frames as drawn
    std::unique_ptr<std::uint32_t[]> grey;  // the frame as drawn, before its colour pass
};

// Shows `shown` in `palette` from its next frame on; allocates, once, the frame drawn before the
// colour pass, unless the palette is grey, whose frames are the flight's own.
void ShowInPalette(ShownFlight& shown, const Palette& palette);

// Draws the flight's next frame into its framebuffer in its palette; a FrameFn whose context is
// the ShownFlight. Allocates nothing.
void DrawShownFrame(void* shown, std::int32_t elapsedMs);
