// Decoded pictures fitted into 256x256 cells, channel by channel, in integer arithmetic.
#include "terrain/picture_colour.h"

#include <memory>

#include "terrain/picture_boxes.h"

namespace {

// Fits a picture to the colour map by summing each channel over every cell's box and dividing once
// at the end, or spreads one grey byte over three channels.
void PixelColour(const std::uint8_t* pixel, std::uint64_t* colour) {
    for (int c = 0; c < 3; ++c) {
        colour[c] = OnBlack(pixel[c], pixel[3]);
    }
}

}  // namespace

void MakePictureColour(const std::uint8_t* rgba, int width, int height, std::uint8_t* rgb) {
    const auto sums = std::make_unique<std::uint64_t[]>(kColourMapBytes);
    SumPictureBoxes(rgba, width, height, 3, PixelColour, sums.get());
    const std::uint64_t whole = static_cast<std::uint64_t>(width) * height;
    for (int i = 0; i < kColourMapBytes; ++i) {
        // Adding half of `whole` rounds the mean to nearest, halves up: a 2x1 picture has whole 2,
        // so a sum of 255 gives 256 / 2 = 128.
        rgb[i] = static_cast<std::uint8_t>((sums[i] + whole / 2) / whole);
    }
}

void GreyColourMap(const std::uint8_t* grey, std::uint8_t* rgb) {
    for (int i = 0; i < kMapCells; ++i) {
        rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = grey[i];
    }
}
