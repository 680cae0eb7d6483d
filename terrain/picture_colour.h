// Decoded pictures fitted into 256x256 cells in their own colours: the colour map that lets a
// picture be flown in the colours it was taken in.
#pragma once

#include <cstdint>

#include "terrain/map.h"

// A colour map's bytes: red, green and blue for each of the 256x256 cells, row-major. Cell i is
// heightmap cell i: a picture's cell i gives the height aimed at for heightmap cell i (the fit
// moves it by the detail image's offset; terrain/detail_fit.h), so its colour lands there too.
inline constexpr int kColourMapBytes = kMapCells * 3;

// Writes to `rgb` (kColourMapBytes) the picture `rgba` (`height` rows of `width` pixels, 4 bytes
// each: red, green, blue and straight alpha) stretched over the square in colour, by the same
// boxes and area weights as MakePictureGrey (terrain/picture_grey.h): each pixel laid on black,
// each channel of a cell the area-weighted mean over its box, rounded once at the end.
void MakePictureColour(const std::uint8_t* rgba, int width, int height, std::uint8_t* rgb);

// Writes to `rgb` the grey picture `grey` (kMapCells bytes) as a colour map: every cell grey.
void GreyColourMap(const std::uint8_t* grey, std::uint8_t* rgb);
