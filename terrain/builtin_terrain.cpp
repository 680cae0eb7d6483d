// The table of built-in terrains.
#include "terrain/builtin_terrain.h"

#include "terrain/gallery_terrain.h"
#include "terrain/shipped_detail.h"

namespace {

// Holds the built-in terrains in one constant table, which the functions below hand out whole or
// scan by name. Callers see its order, so the shipped entry must stay first.
constexpr BuiltinTerrain kTerrains[] = {
    {"shipped", "the terrain that comes with the programs as pic.raw", MakeShippedDetail, "grey"},
    {"islands", "a flat sea around steep-shored islands", MakeIslandsDetail, "earth"},
    {"mountains", "sharp ridges and wide valleys", MakeMountainsDetail, "dusk"},
    {"dunes", "long diagonal sand ridges over gentle swells", MakeDunesDetail, "desert"},
    {"canyons", "a high plateau cut by winding gorges", MakeCanyonsDetail, "ochre"},
    {"mesas", "wide terraces rising in steps", MakeMesasDetail, "ochre"},
    {"glacier", "a smooth ice sheet split by crevasses", MakeGlacierDetail, "ice"},
};

}  // namespace

std::span<const BuiltinTerrain> BuiltinTerrains() {
    // The table has static storage, so this span and the pointers found below stay valid
    // throughout the run.
    return kTerrains;
}

const BuiltinTerrain* FindBuiltinTerrain(std::string_view name) {
    for (const BuiltinTerrain& terrain : kTerrains) {
        // Compares whole names, case included: "dunes" matches, while "Dunes" or "dune" falls
        // through to null.
        if (name == terrain.name) {
            return &terrain;
        }
    }
    return nullptr;
}
