// The terrains built into the programs by name: the shipped one, which stands in wherever no
// detail file is at hand, and the others a flight record or a chooser may name.
#pragma once

#include <span>
#include <string_view>

#include "terrain/map.h"

// One built-in terrain: its name (lower-case letters, digits and '-', at most 32 characters),
// what it is in a few words, how its detail image is made, and the name of the palette it is
// shown in by default (render/colour.h).
struct BuiltinTerrain {
    const char* name;
    const char* what;
    void (*make)(DetailImage& image);
    const char* palette;
};

// Every built-in terrain, the shipped one first.
std::span<const BuiltinTerrain> BuiltinTerrains();

// The built-in terrain named `name`, or null when there is none of that name.
const BuiltinTerrain* FindBuiltinTerrain(std::string_view name);
