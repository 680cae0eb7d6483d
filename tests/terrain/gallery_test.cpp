// The built-in terrains: the shipped one first, and every gallery terrain's detail image fixed by
// its digest, the same on every build.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "terrain/builtin_terrain.h"
#include "terrain/sha256.h"
#include "terrain/shipped_detail.h"
#include "terrain/terrain_identity.h"

namespace {

// The SHA-256 of each built-in terrain's 65,536 detail bytes, in table order; the shipped one's
// is that of the pic.raw flyover-detail writes by default.
const struct {
    const char* name;
    const char* digest;
} kDigests[] = {
    {"shipped", "c3a5525ba04d853e9666801cb06418b69634abf09f952b29f216e88b9c87abf7"},
    {"islands", "e305471e397a0f8db5887f97cbbcdedef5d87d4df07f27f48f950471870545ab"},
    {"mountains", "0a7cf29fcd4a9d7b7fb374c284ad67eb9c3bd10fa821669c11d17394fd39503d"},
    {"dunes", "f7e4222454eef16bc4160b9ce881c069b2a4ceadee8660bf097ed770bd95fd93"},
    {"canyons", "4729368931a8dc560b3cc737d559753cc182a104518e6c9d42d998ce41ffd7a6"},
    {"mesas", "07a3501254dc53e1c1e4e4dbd9d61a51d6b6e68db5b506fa4d499341de02104c"},
    {"glacier", "381a9b408e1324802644c606f7682850f8dd1dfbb45f23181318fd25c83affc8"},
};

TEST(BuiltinTerrains, EachDetailImageHasItsFixedDigest) {
    ASSERT_EQ(BuiltinTerrains().size(), std::size(kDigests));
    const auto image = std::make_unique<DetailImage>();
    for (std::size_t i = 0; i < std::size(kDigests); ++i) {
        const BuiltinTerrain& terrain = BuiltinTerrains()[i];
        EXPECT_STREQ(terrain.name, kDigests[i].name);
        terrain.make(*image);
        EXPECT_EQ(Sha256Hex(image->cells, kMapCells), kDigests[i].digest) << terrain.name;
    }
}

TEST(BuiltinTerrains, ShippedFirstAndEveryNameWellFormedUniqueAndFound) {
    EXPECT_EQ(BuiltinTerrains()[0].make, MakeShippedDetail);
    std::set<std::string> names;
    for (const BuiltinTerrain& terrain : BuiltinTerrains()) {
        EXPECT_TRUE(
            TerrainNameWellFormed(terrain.name, static_cast<int>(std::strlen(terrain.name))))
            << terrain.name;
        EXPECT_TRUE(names.insert(terrain.name).second) << terrain.name;
        EXPECT_EQ(FindBuiltinTerrain(terrain.name), &terrain);
        EXPECT_GT(std::strlen(terrain.what), 0u) << terrain.name;
    }
    EXPECT_EQ(FindBuiltinTerrain("Islands"), nullptr);
    EXPECT_EQ(FindBuiltinTerrain("list"), nullptr);
}

}  // namespace
