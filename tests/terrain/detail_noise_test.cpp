// The noise detail images: fixed output, the seed and octaves, the height range and seamless
// tiling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>

#include "terrain/detail_fit.h"
#include "terrain/height_map.h"
#include "tests/terrain/detail_support.h"

namespace {

std::uint64_t Fingerprint(const std::uint8_t* bytes) {
    std::uint64_t hash = 0xCBF29CE484222325u;  // 64-bit FNV-1a
    for (int i = 0; i < kMapCells; ++i) {
        hash = (hash ^ bytes[i]) * 0x100000001B3u;
    }
    return hash;
}

DetailImage Image(const DetailNoise& noise, HeightRange range) {
    static DetailImage image;
    MakeDetailImage(noise, range, image);
    return image;
}

// The sum over the map of the absolute second differences along rows and columns, which grows
// with fine detail.
long long Roughness(const std::uint8_t* heights) {
    long long sum = 0;
    for (int a = 0; a < kMapSide; ++a) {
        for (int b = 1; b + 1 < kMapSide; ++b) {
            const std::uint8_t* row = heights + a * kMapSide;
            sum += std::abs(row[b - 1] - 2 * row[b] + row[b + 1]);
            const std::uint8_t* column = heights + a;
            sum += std::abs(column[(b - 1) * kMapSide] - 2 * column[b * kMapSide] +
                            column[(b + 1) * kMapSide]);
        }
    }
    return sum;
}

// The output bytes are fixed: these fingerprints hold on every platform and compiler. The first
// is the shipped "pic.raw".
TEST(DetailNoise, OutputIsFixed) {
    struct Case {
        DetailNoise noise;
        HeightRange range;
        std::uint64_t fingerprint;
    };
    const Case cases[] = {
        {DetailNoise{}, HeightRange{}, 13467761104813587357u},
        {Noise(0, 1), {0, 255}, 12094326294409758726u},
        {Noise(4294967295u, 7), {100, 140}, 6185586287405165637u},
    };
    for (const Case& c : cases) {
        const DetailImage image = Image(c.noise, c.range);
        EXPECT_EQ(Fingerprint(image.cells), c.fingerprint) << "seed " << c.noise.seed;
    }
}

TEST(DetailNoise, DefaultsAreTheShippedTerrain) {
    const DetailNoise noise;
    EXPECT_EQ(noise.seed, 4u);
    EXPECT_EQ(noise.octaves, 5);
    const HeightRange range;
    EXPECT_EQ(range.low, 64);
    EXPECT_EQ(range.high, 255);
}

TEST(DetailNoise, SeedChangesMostBytes) {
    const std::uint32_t seeds[] = {0, 1, 4, 5, 0x80000000u, 4294967295u};
    for (std::uint32_t a : seeds) {
        for (std::uint32_t b : seeds) {
            if (a >= b) {
                continue;
            }
            const DetailImage first = Image(Noise(a, 5), {64, 255});
            const DetailImage second = Image(Noise(b, 5), {64, 255});
            int same = 0;
            for (int i = 0; i < kMapCells; ++i) {
                same += first.cells[i] == second.cells[i];
            }
            EXPECT_LT(same, kMapCells / 4) << "seeds " << a << " and " << b;
        }
    }
}

TEST(DetailNoise, HeightsSpanExactlyTheRange) {
    const HeightRange cases[] = {{0, 255}, {64, 255}, {0, 31}, {200, 201}, {77, 77}};
    static std::uint8_t heights[kMapCells];
    for (const HeightRange& c : cases) {
        MakeNoiseHeights(Noise(4, 5), c, heights);
        const auto [lowest, highest] = std::minmax_element(heights, heights + kMapCells);
        EXPECT_EQ(*lowest, c.low);
        EXPECT_EQ(*highest, c.high);
    }
}

// The shipped terrain uses a wide range of heights, not a few levels or a flat plain.
TEST(DetailNoise, DefaultTerrainIsVaried) {
    const HeightMap map = Terrain(Image(DetailNoise{}, HeightRange{}));
    const std::set<int> levels(map.cells, map.cells + kMapCells);
    EXPECT_LT(*levels.begin(), 80);
    EXPECT_EQ(*levels.rbegin(), 255);
    EXPECT_GT(levels.size(), 180u);
}

TEST(DetailNoise, MoreOctavesAddFinerDetail) {
    static std::uint8_t heights[kMapCells];
    long long previous = 0;
    for (int octaves = 1; octaves <= kMaxOctaves; ++octaves) {
        MakeNoiseHeights(Noise(4, octaves), {0, 255}, heights);
        const long long roughness = Roughness(heights);
        EXPECT_GT(roughness, previous) << octaves << " octaves";
        previous = roughness;
    }
}

// The map wraps in both directions, and the heights run on across the edges as smoothly as
// anywhere inside.
TEST(DetailNoise, HeightsTileSeamlessly) {
    static std::uint8_t heights[kMapCells];
    MakeNoiseHeights(Noise(4, 3), {0, 255}, heights);
    int inside = 0;
    int across = 0;
    for (int a = 0; a < kMapSide; ++a) {
        for (int b = 0; b + 1 < kMapSide; ++b) {
            inside = std::max(inside,
                              std::abs(heights[a * kMapSide + b] - heights[a * kMapSide + b + 1]));
            inside = std::max(
                inside, std::abs(heights[b * kMapSide + a] - heights[(b + 1) * kMapSide + a]));
        }
        across = std::max(across, std::abs(heights[a * kMapSide + 255] - heights[a * kMapSide]));
        across = std::max(across, std::abs(heights[255 * kMapSide + a] - heights[a]));
    }
    EXPECT_GT(inside, 0);
    EXPECT_LE(across, inside);
}

}  // namespace
