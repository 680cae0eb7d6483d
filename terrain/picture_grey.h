// Decoded pictures made into the 256x256 grey picture that detail images are fitted to, in integer
// arithmetic only, so that the same pixels give the same grey bytes on every platform and in the
// page's module.
#pragma once

#include <cstdint>

#include "terrain/map.h"

// The sizes of picture made into terrain, by width and height: a larger one could take more
// memory to decode than a page may have, a smaller one has too little in it.
inline constexpr int kPictureMaxSide = 16384;
inline constexpr std::int64_t kPictureMaxPixels = 40000000;
inline constexpr int kPictureMinSide = 16;

enum class PictureSize { kFits, kTooLarge, kTooSmall };

// Where a picture of `width` x `height` pixels stands against the limits above.
PictureSize CheckPictureSize(std::int64_t width, std::int64_t height);

// Writes to `grey` (65,536 bytes, 256 rows of 256) the picture `rgba` (`height` rows of `width`
// pixels, 4 bytes each: red, green, blue and straight alpha) stretched over the square and made
// grey. Each pixel is first laid on black (each colour times alpha / 255, rounded); its luma is
// 0.299 red + 0.587 green + 0.114 blue; each grey cell is the mean luma over the cell's box in the
// picture, every pixel weighted by the area it shares with the box, rounded once at the end. A
// 256x256 grey picture comes out as it went in. Any size from 1x1 up to the limits.
void MakePictureGrey(const std::uint8_t* rgba, int width, int height, std::uint8_t* grey);
