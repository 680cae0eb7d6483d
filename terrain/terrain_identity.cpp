// Naming a detail image for a flight record, and checking an image against a record's name.
#include "terrain/terrain_identity.h"

#include <cstring>
#include <memory>

#include "terrain/builtin_terrain.h"

// Names an image by making each built-in terrain in turn and comparing all its cells, and hashes
// the image only when none matches. The check remakes just the named terrain, or hashes the image
// again and compares digests.
TerrainIdentity IdentifyTerrain(const DetailImage& image) {
    TerrainIdentity identity;
    const auto made = std::make_unique<DetailImage>();
    for (const BuiltinTerrain& terrain : BuiltinTerrains()) {
        terrain.make(*made);
        if (std::memcmp(made->cells, image.cells, kMapCells) == 0) {
            identity.builtin = true;
            // At most 32 bytes go into 33 zeroed ones, so even a name of full length stays
            // nul-terminated.
            std::strncpy(identity.name, terrain.name, kMaxTerrainName);
            return identity;
        }
    }
    Sha256(image.cells, kMapCells, identity.digest);
    return identity;
}

bool IsTerrain(const TerrainIdentity& identity, const DetailImage& image) {
    if (identity.builtin) {
        const BuiltinTerrain* terrain = FindBuiltinTerrain(identity.name);
        // A name that finds no built-in terrain matches no image.
        if (terrain == nullptr) {
            return false;
        }
        const auto made = std::make_unique<DetailImage>();
        terrain->make(*made);
        return std::memcmp(made->cells, image.cells, kMapCells) == 0;
    }
    Sha256Digest digest;
    Sha256(image.cells, kMapCells, digest);
    return digest == identity.digest;
}
