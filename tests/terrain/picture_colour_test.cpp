// Decoded pictures in colour: each channel resampled by the grey picture's boxes, and each cell's
// colour on the heightmap cell whose height came from it.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "terrain/detail_fit.h"
#include "terrain/detail_noise.h"
#include "terrain/height_map.h"
#include "terrain/picture_colour.h"
#include "terrain/picture_grey.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Rgb = std::array<int, 3>;

Bytes MakeColour(const Bytes& rgba, int width, int height) {
    Bytes rgb(kColourMapBytes);
    MakePictureColour(rgba.data(), width, height, rgb.data());
    return rgb;
}

Rgb CellOf(const Bytes& rgb, int row, int column) {
    const std::size_t i = 3 * static_cast<std::size_t>(row * kMapSide + column);
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

TEST(PictureColourTest, OnePixelLaidOnBlackFillsTheSquare) {
    const Bytes rgb = MakeColour({200, 100, 50, 128}, 1, 1);
    for (int i = 0; i < kMapCells; ++i) {
        ASSERT_EQ(CellOf(rgb, i / kMapSide, i % kMapSide), (Rgb{100, 50, 25})) << i;
    }
}

TEST(PictureColourTest, ThreeColumnsShareTheCellsTheyStraddle) {
    // Three pixels across, one down: pixel x covers cells 256x/3 .. 256(x+1)/3. Cell 85 spans
    // 255..258 in thirds of a cell: 1 part red, 2 parts blue; cell 170 spans 510..513: 2 parts
    // blue, 1 part white.
    const Bytes rgba = {255, 0, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    const Bytes rgb = MakeColour(rgba, 3, 1);
    const struct {
        int column;
        Rgb colour;
    } cases[] = {
        {0, {255, 0, 0}},     {84, {255, 0, 0}},      {85, {85, 0, 170}},     {86, {0, 0, 255}},
        {170, {85, 85, 255}}, {171, {255, 255, 255}}, {255, {255, 255, 255}},
    };
    for (const auto& c : cases) {
        for (const int row : {0, 128, 255}) {
            EXPECT_EQ(CellOf(rgb, row, c.column), c.colour) << row << "," << c.column;
        }
    }
}

TEST(PictureColourTest, A256SquarePictureComesOutAsItWentIn) {
    Bytes rgba(4 * kMapCells);
    for (int i = 0; i < kMapCells; ++i) {
        rgba[4 * i] = static_cast<std::uint8_t>(i);
        rgba[4 * i + 1] = static_cast<std::uint8_t>(i >> 8);
        rgba[4 * i + 2] = static_cast<std::uint8_t>(i * 7);
        rgba[4 * i + 3] = 255;
    }
    const Bytes rgb = MakeColour(rgba, 256, 256);
    for (int i = 0; i < kMapCells; ++i) {
        ASSERT_EQ(CellOf(rgb, i / kMapSide, i % kMapSide),
                  (Rgb{rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2]}))
            << i;
    }
}

TEST(PictureColourTest, EachColourLandsOnTheHeightmapCellItsPixelRaised) {
    // White on black, a block and a column at the right edge: white aims at 255, which every
    // cell reaches exactly; black at 64, which the walk can lift to at most 224. So the cells at
    // 255 are exactly the white ones; each pixel covers 2x2 cells.
    constexpr int kSide = 128;
    Bytes rgba(4 * kSide * kSide, 0);
    auto white = [&](int row, int column) {
        std::fill_n(rgba.begin() + 4 * (row * kSide + column), 4, std::uint8_t{255});
    };
    for (int row = 5; row < 9; ++row) {
        for (int column = 100; column < 110; ++column) {
            white(row, column);
        }
        white(row + 60, kSide - 1);
    }
    Bytes grey(kMapCells);
    Bytes heights(kMapCells);
    MakePictureGrey(rgba.data(), kSide, kSide, grey.data());
    ScalePicture(grey.data(), HeightRange{}, heights.data());
    const auto image = std::make_unique<DetailImage>();
    FitDetailImage(heights.data(), *image);
    const auto map = std::make_unique<HeightMap>();
    SynthesizeHeightMap(*map, *image);
    const Bytes rgb = MakeColour(rgba, kSide, kSide);
    int whiteCells = 0;
    for (int i = 0; i < kMapCells; ++i) {
        const bool isWhite = CellOf(rgb, i / kMapSide, i % kMapSide) == Rgb{255, 255, 255};
        whiteCells += isWhite ? 1 : 0;
        ASSERT_EQ(map->cells[i] == 255, isWhite) << i;
    }
    EXPECT_EQ(whiteCells, (4 * 10 + 4) * 4);
}

TEST(PictureColourTest, AGreyPictureIsAGreyMap) {
    Bytes grey(kMapCells);
    for (int i = 0; i < kMapCells; ++i) {
        grey[i] = static_cast<std::uint8_t>(i * 13);
    }
    Bytes rgb(kColourMapBytes);
    GreyColourMap(grey.data(), rgb.data());
    for (int i = 0; i < kMapCells; ++i) {
        ASSERT_EQ(CellOf(rgb, i / kMapSide, i % kMapSide), (Rgb{grey[i], grey[i], grey[i]})) << i;
    }
}

}  // namespace
