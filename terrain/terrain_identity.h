// Which terrain a flight was flown over: a built-in terrain by name, or any other detail image by
// its SHA-256 digest.
#pragma once

#include <cstdint>

#include "terrain/map.h"
#include "terrain/sha256.h"

inline constexpr int kMaxTerrainName = 32;

struct TerrainIdentity {
    bool builtin = false;                 // true: `name` names a built-in terrain
    char name[kMaxTerrainName + 1] = {};  // lower-case letters, digits and '-', nul-terminated
    Sha256Digest digest{};                // of the detail image's 65,536 bytes, when not built in
};

// Whether `name` (of `length` bytes) is a well-formed terrain name: 1 to kMaxTerrainName lower-case
// letters, digits and '-'.
inline bool TerrainNameWellFormed(const char* name, int length) {
    if (length < 1 || length > kMaxTerrainName) {
        return false;
    }
    for (int i = 0; i < length; ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) {
            return false;
        }
    }
    return true;
}

// The identity of `image`: the name of the built-in terrain whose detail image it is byte for
// byte, or its digest.
TerrainIdentity IdentifyTerrain(const DetailImage& image);

// Whether `image` is the terrain `identity` names.
bool IsTerrain(const TerrainIdentity& identity, const DetailImage& image);
