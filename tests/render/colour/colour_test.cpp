// The colour pass: the palettes' table, the words a palette and a colour map give for a handful
// of pixels worked out by hand, and the grey palette as the identity on a drawn frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "render/colour.h"
#include "render/fpu.h"
#include "render/frame.h"
#include "render/march.h"
#include "render/march_table.h"
#include "render/render_frame.h"
#include "terrain/builtin_terrain.h"
#include "terrain/height_map.h"
#include "terrain/picture_colour.h"

namespace {

using Words = std::vector<std::uint32_t>;

const Palette& Named(const char* name) {
    const Palette* palette = FindPalette(name);
    EXPECT_NE(palette, nullptr) << name;
    return palette != nullptr ? *palette : Palettes()[0];
}

TEST(PaletteTable, GreyComesFirstAndIsTheFramesOwnWords) {
    const Palette& grey = Palettes()[0];
    EXPECT_STREQ(grey.name, "grey");
    EXPECT_EQ(grey.sky, kSkyWord);
    for (std::uint32_t g = 0; g < 256; ++g) {
        EXPECT_EQ(grey.ground[g], GroundWord(g)) << g;
    }
}

TEST(PaletteTable, NamesAreUniqueFoundAndGroundWordsKeepTheGroundByte) {
    std::set<std::string> names;
    for (const Palette& palette : Palettes()) {
        EXPECT_TRUE(names.insert(palette.name).second) << palette.name;
        EXPECT_EQ(FindPalette(palette.name), &palette);
        for (const std::uint32_t word : palette.ground) {
            ASSERT_EQ(word >> 24, kGroundBase >> 24) << palette.name << " " << std::hex << word;
        }
        EXPECT_NE(palette.sky >> 24, kGroundBase >> 24) << palette.name;
    }
    EXPECT_EQ(FindPalette("Grey"), nullptr);
    EXPECT_EQ(FindPalette(""), nullptr);
    EXPECT_EQ(FindPalette("grey "), nullptr);
}

TEST(PaletteTable, EveryBuiltInTerrainsPaletteExists) {
    for (const BuiltinTerrain& terrain : BuiltinTerrains()) {
        EXPECT_NE(FindPalette(terrain.palette), nullptr) << terrain.name << ": " << terrain.palette;
    }
    EXPECT_STREQ(BuiltinTerrains()[0].palette, "grey");
}

// A frame of sky with a few ground pixels, each with its hit cell; the rest of the cells point
// at a cell no pixel of interest uses.
struct Fixture {
    Words grey = Words(kFramePixels, kSkyWord);
    std::vector<std::uint16_t> cells = std::vector<std::uint16_t>(kFramePixels, 0xFFFF);
    std::unique_ptr<ColourMap> map = std::make_unique<ColourMap>();

    Words Colour(const Palette& palette, bool withMap) const {
        Words out(kFramePixels, 0xDEADBEEFu);
        ColourFrame(grey.data(), withMap ? cells.data() : nullptr, palette,
                    withMap ? map.get() : nullptr, out.data());
        return out;
    }
};

TEST(ColourFrame, PaletteWordsByGreyAndTheSkyByPalette) {
    Fixture f;
    const int pixels[] = {0, 1, 2, 3, kFramePixels - 1};
    const std::uint32_t greys[] = {0, 127, 128, 255, 190};
    for (int i = 0; i < 5; ++i) {
        f.grey[pixels[i]] = GroundWord(greys[i]);
    }
    const Words earth = f.Colour(Named("earth"), false);
    // The earth palette's stops: deep sea at 0, shallow sea at 127, sand from 128, dark grass at
    // 190, snow white at 255.
    EXPECT_EQ(earth[0], 0x770A2A66u);
    EXPECT_EQ(earth[1], 0x772F6FB0u);
    EXPECT_EQ(earth[2], 0x77D8C890u);
    EXPECT_EQ(earth[3], 0x77FFFFFFu);
    EXPECT_EQ(earth[kFramePixels - 1], 0x772E6624u);
    EXPECT_EQ(earth[4], Named("earth").sky);
    // Halfway between two stops, rounded: ice from 0x0A1E3C at 0 to 0x3A78B0 at 120, at 60.
    f.grey[5] = GroundWord(60);
    EXPECT_EQ(f.Colour(Named("ice"), false)[5], 0x77224B76u);
    for (const Palette& palette : Palettes()) {
        const Words out = f.Colour(palette, false);
        EXPECT_EQ(out[4], palette.sky) << palette.name;
        EXPECT_EQ(out[3], palette.ground[255]) << palette.name;
    }
}

TEST(ColourFrame, AMapsCellColourShadedByTheGrey) {
    Fixture f;
    f.map->cells[0x1234] = 0xFF8040u;
    f.map->cells[0x0000] = 0x00FF00u;
    f.map->cells[0xFFFF] = 0x123456u;
    const struct {
        std::uint32_t g;
        std::uint16_t cell;
        std::uint32_t word;
    } cases[] = {
        {255, 0x1234, 0x77FF8040u},  // the full colour
        {0, 0x1234, 0x77331A0Du},    // 255, 128, 64 times 64 / 319: 51.2, 25.7, 12.8
        {128, 0x1234, 0x77994D27u},  // times 192 / 319: 153.48, 77.04, 38.52
        {200, 0x0000, 0x7700D300u},  // cell 0 is a cell like any other: 255 * 264 / 319 = 211.04
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        f.grey[i] = GroundWord(cases[i].g);
        f.cells[i] = cases[i].cell;
    }
    // A sky pixel's cell is ignored, whatever it holds.
    f.cells[10] = 0x1234;
    for (const char* name : {"grey", "dusk"}) {
        const Words out = f.Colour(Named(name), true);
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            EXPECT_EQ(out[i], cases[i].word) << name << " " << i << std::hex << " " << out[i];
        }
        EXPECT_EQ(out[10], Named(name).sky) << name;
        EXPECT_EQ(out[kFramePixels - 1], Named(name).sky) << name;
    }
}

TEST(ColourFrame, MapBytesAreRedGreenBluePerCellRowMajor) {
    std::vector<std::uint8_t> rgb(kColourMapBytes);
    rgb[0] = 1;
    rgb[1] = 2;
    rgb[2] = 3;
    rgb[3 * (2 * 256 + 5) + 0] = 0xAB;
    rgb[kColourMapBytes - 1] = 0xEF;
    const auto map = std::make_unique<ColourMap>();
    ColourMapFromBytes(rgb.data(), *map);
    EXPECT_EQ(map->cells[0], 0x010203u);
    EXPECT_EQ(map->cells[2 * 256 + 5], 0xAB0000u);
    EXPECT_EQ(map->cells[kMapCells - 1], 0x0000EFu);
    EXPECT_EQ(map->cells[1], 0u);
}

TEST(ColourFrame, GreyWithoutAMapGivesADrawnFrameWordForWord) {
    SetExtendedPrecision();
    const auto map = std::make_unique<HeightMap>();
    const auto detail = std::make_unique<DetailImage>();
    BuiltinTerrains()[0].make(*detail);
    SynthesizeHeightMap(*map, *detail);
    std::vector<ViewRay> rays(kFramePixels);
    RenderState state(rays.data(), *map, SelectMarch());
    Words frame(kFramePixels);
    for (int i = 1; i <= 3; ++i) {
        RenderFrame(state, 21 * i, frame.data());
        Words out(kFramePixels, 0xDEADBEEFu);
        ColourFrame(frame.data(), nullptr, Palettes()[0], nullptr, out.data());
        ASSERT_EQ(out, frame) << "frame " << i;
    }
}

}  // namespace
