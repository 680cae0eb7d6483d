// The box resampling that pictures are fitted into 256x256 cells with: every pixel's values summed
// into the cells whose boxes it overlaps, weighted by the area they share, in integer arithmetic.
#pragma once

#include <cstdint>

// A colour laid on black by its alpha, rounded to the nearest (c * a / 255 is never half way).
inline std::uint64_t OnBlack(std::uint8_t colour, std::uint8_t alpha) {
    return (static_cast<std::uint32_t>(colour) * alpha + 127) / 255;
}

// The `channels` values (at most 3) one RGBA pixel gives to the sums.
using PixelValues = void (*)(const std::uint8_t* pixel, std::uint64_t* values);

// Sets sums[cell * channels + c] (kMapCells cells, row-major) to the sum over the picture `rgba`
// (`height` rows of `width` pixels, 4 bytes each) of value c of each pixel times the area it
// shares with the cell's box. Along each axis a pixel spans 256 units and a cell `width` (or
// `height`) units, so every box's area is width * height and a sum divided by it is the box's
// mean. The sums stay within 64 bits for values up to 255,000 and pictures within the size limits
// (terrain/picture_grey.h).
void SumPictureBoxes(const std::uint8_t* rgba, int width, int height, int channels,
                     PixelValues values, std::uint64_t* sums);
