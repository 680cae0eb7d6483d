// Decoded pictures made grey: the box resampling, the integer luma, alpha laid on black, and the
// size limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "terrain/picture_grey.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A width x height picture whose pixel (x, y) is colour(x, y), four bytes of RGBA.
template <typename Colour>
Bytes Picture(int width, int height, Colour colour) {
    Bytes rgba(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::array<std::uint8_t, 4> pixel = colour(x, y);
            std::copy(pixel.begin(), pixel.end(), rgba.begin() + (y * width + x) * 4);
        }
    }
    return rgba;
}

std::array<std::uint8_t, 4> Grey(int value) {
    const auto v = static_cast<std::uint8_t>(value);
    return {v, v, v, 255};
}

Bytes MakeGrey(const Bytes& rgba, int width, int height) {
    Bytes grey(kMapCells);
    MakePictureGrey(rgba.data(), width, height, grey.data());
    return grey;
}

TEST(PictureGreyTest, OnePixelFillsTheSquareWithItsLuma) {
    const struct {
        std::array<std::uint8_t, 4> pixel;
        int luma;
    } cases[] = {
        {{255, 0, 0, 255}, 76},       // 76.245
        {{0, 255, 0, 255}, 150},      // 149.685
        {{0, 0, 255, 255}, 29},       // 29.07
        {{255, 255, 255, 255}, 255},  //
        {{200, 100, 50, 255}, 124},   // 124.2
        {{200, 100, 50, 128}, 62},    // laid on black: 100, 50, 25
        {{255, 255, 255, 0}, 0},      // transparent is black
    };
    for (const auto& c : cases) {
        const Bytes grey = MakeGrey(Bytes(c.pixel.begin(), c.pixel.end()), 1, 1);
        EXPECT_EQ(grey, Bytes(kMapCells, static_cast<std::uint8_t>(c.luma)))
            << int{c.pixel[0]} << "," << int{c.pixel[1]} << "," << int{c.pixel[2]} << ","
            << int{c.pixel[3]};
    }
}

TEST(PictureGreyTest, AGreySquareOf256ComesOutAsItWentIn) {
    const auto value = [](int x, int y) { return (x * 7 + y * 13 + x * y) & 0xff; };
    const Bytes grey =
        MakeGrey(Picture(256, 256, [&](int x, int y) { return Grey(value(x, y)); }), 256, 256);
    for (int i = 0; i < kMapCells; ++i) {
        ASSERT_EQ(grey[i], value(i % 256, i / 256)) << "cell " << i;
    }
}

TEST(PictureGreyTest, EachCellIsTheRoundedMeanOfItsBox) {
    // 512x512: each cell the mean of a 2x2 block, halves rounded up.
    const auto value = [](int x, int y) { return (x * 5 + y * 3 + (x ^ y)) & 0xff; };
    const Bytes halved =
        MakeGrey(Picture(512, 512, [&](int x, int y) { return Grey(value(x, y)); }), 512, 512);
    for (int i = 0; i < kMapCells; ++i) {
        const int x = 2 * (i % 256);
        const int y = 2 * (i / 256);
        const int sum = value(x, y) + value(x + 1, y) + value(x, y + 1) + value(x + 1, y + 1);
        ASSERT_EQ(halved[i], (sum + 2) / 4) << "cell " << i;
    }

    // 384x128: a cell is 1.5 pixels wide, so over the columns 0, 90, 30 the first cell takes all of
    // 0 and half of 90 (30) and the second half of 90 and all of 30 (50); it is half a pixel tall,
    // so two cell rows share each pixel row.
    const int columns[3] = {0, 90, 30};
    const Bytes stretched = MakeGrey(
        Picture(384, 128, [&](int x, int y) { return Grey(columns[x % 3] + (y % 2) * 100); }), 384,
        128);
    for (int i = 0; i < kMapCells; ++i) {
        const int expected = (i % 2 == 0 ? 30 : 50) + ((i / 256 / 2) % 2) * 100;
        ASSERT_EQ(stretched[i], expected) << "cell " << i;
    }
}

// A canvas keeps colours multiplied by alpha and may hand back the straight colour only to the
// nearest level; laid on black, both give the same grey.
TEST(PictureGreyTest, AlphaLaidOnBlackIsTheSameAfterACanvasRoundTrip) {
    const Bytes straight = Picture(256, 256, [](int x, int y) {
        const auto c = static_cast<std::uint8_t>(x);
        return std::array<std::uint8_t, 4>{c, c, c, static_cast<std::uint8_t>(y)};
    });
    const Bytes roundTrip = Picture(256, 256, [](int x, int y) {
        const int premultiplied = (x * y + 127) / 255;
        const int back = y == 0 ? 0 : std::min(255, (premultiplied * 255 + y / 2) / y);
        const auto c = static_cast<std::uint8_t>(back);
        return std::array<std::uint8_t, 4>{c, c, c, static_cast<std::uint8_t>(y)};
    });
    EXPECT_EQ(MakeGrey(straight, 256, 256), MakeGrey(roundTrip, 256, 256));
}

TEST(PictureGreyTest, SizesOutsideTheLimitsAreTold) {
    const struct {
        std::int64_t width, height;
        PictureSize size;
    } cases[] = {
        {16, 16, PictureSize::kFits},
        {16384, 2441, PictureSize::kFits},  // 39,993,344 pixels
        {15, 1000, PictureSize::kTooSmall},
        {1000, 15, PictureSize::kTooSmall},
        {16385, 16, PictureSize::kTooLarge},
        {16, 16385, PictureSize::kTooLarge},
        {8000, 5001, PictureSize::kTooLarge},  // 40,008,000 pixels
        {4294967295, 4294967295, PictureSize::kTooLarge},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CheckPictureSize(c.width, c.height), c.size) << c.width << "x" << c.height;
    }
}

}  // namespace
