// The table of built-in terrains.
#include "terrain/builtin_terrain.h"

#include "terrain/shipped_detail.h"

namespace {

constexpr BuiltinTerrain kTerrains[] = {
    {"shipped", "the terrain that comes with the programs as pic.raw", MakeShippedDetail},
};

}  // namespace

std::span<const BuiltinTerrain> BuiltinTerrains() {
    return kTerrains;
}

const BuiltinTerrain* FindBuiltinTerrain(std::string_view name) {
    for (const BuiltinTerrain& terrain : kTerrains) {
        if (name == terrain.name) {
            return &terrain;
        }
    }
    return nullptr;
}
