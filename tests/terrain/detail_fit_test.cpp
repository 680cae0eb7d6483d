// Fitting heights to the deposit walk, and pictures as heights.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "terrain/detail_fit.h"
#include "terrain/detail_noise.h"
#include "terrain/height_map.h"
#include "tests/terrain/detail_support.h"

namespace {

TEST(DetailFit, ReachableHeightKeepsTheWalksBits) {
    struct Case {
        int walkLevel;
        int target;
        int height;
    };
    const Case cases[] = {
        {0, 0, 0},      {0, 137, 137},   {0, 255, 255},  // an empty cell reaches every height
        {224, 10, 224}, {224, 250, 250},                 // a full cell only the top band
        {96, 140, 127}, {128, 100, 128}, {32, 64, 63},   // the nearest band edge
        {32, 80, 96},   {64, 40, 64},    {160, 200, 191}, {160, 210, 224},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReachableHeight(c.walkLevel, c.target), c.height)
            << "walk " << c.walkLevel << ", target " << c.target;
    }
}

// Every terrain cell comes out as the reachable height nearest its target: the detail bytes are
// decremented and paired with the cell 128 places earlier, wrapping at the end of the map.
TEST(DetailFit, TerrainIsTheNearestReachableHeight) {
    const DetailNoise noise = Noise(9, 4);
    const HeightRange range{0, 255};
    static std::uint8_t heights[kMapCells];
    MakeNoiseHeights(noise, range, heights);
    static DetailImage ones;
    std::fill(ones.cells, ones.cells + kMapCells, std::uint8_t{1});
    const HeightMap walk = Terrain(ones);
    static DetailImage image;
    MakeDetailImage(noise, range, image);
    const HeightMap map = Terrain(image);
    int exact = 0;
    for (int i = 0; i < kMapCells; ++i) {
        ASSERT_EQ(map.cells[i], ReachableHeight(walk.cells[i], heights[i])) << "cell " << i;
        exact += map.cells[i] == heights[i];
    }
    EXPECT_GT(exact, kMapCells / 2);
}

// Heights in the top band are reachable everywhere, whatever the walk left: the terrain is
// exactly the heights. 255 needs the detail byte 0, which the decrement wraps round to 255.
TEST(DetailFit, TopBandHeightsAreExact) {
    for (int height : {224, 240, 255}) {
        static std::uint8_t heights[kMapCells];
        std::fill(heights, heights + kMapCells, static_cast<std::uint8_t>(height));
        static DetailImage image;
        FitDetailImage(heights, image);
        EXPECT_EQ(image.cells[0], static_cast<std::uint8_t>(height + 1));
        const HeightMap map = Terrain(image);
        EXPECT_EQ(std::count(map.cells, map.cells + kMapCells, height), kMapCells) << height;
    }
}

TEST(DetailFit, PictureSpansLowToHigh) {
    struct Case {
        int low;
        int high;
        int pixel;
        int height;
    };
    const Case cases[] = {
        {0, 255, 0, 0},      {0, 255, 255, 255},  {0, 255, 77, 77}, {64, 255, 0, 64},
        {64, 255, 255, 255}, {64, 255, 128, 160}, {64, 255, 1, 65}, {100, 100, 200, 100},
        {0, 1, 127, 0},      {0, 1, 128, 1},
    };
    for (const Case& c : cases) {
        static std::uint8_t picture[kMapCells];
        static std::uint8_t heights[kMapCells];
        std::fill(picture, picture + kMapCells, static_cast<std::uint8_t>(c.pixel));
        picture[kMapCells - 1] = 0;
        ScalePicture(picture, {c.low, c.high}, heights);
        EXPECT_EQ(heights[0], c.height) << c.low << ".." << c.high << ", pixel " << c.pixel;
        EXPECT_EQ(heights[kMapCells - 1], c.low);
    }
}

}  // namespace
