// Reading a picture as grey bytes and writing a detail image, as files or standard streams.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "terrain/map.h"

// Reads the grey picture (65,536 bytes, 256 rows of 256) of `path` ("-": `in`, untranslated) into
// `picture`: a PNG, JPEG, WebP or GIF file, known by its first bytes, decoded and made grey by
// MakePictureGrey; any other file must hold exactly 65,536 bytes, taken as they are. On failure
// returns false with `error` set to one line naming the problem.
bool ReadPicture(const std::string& path, std::FILE* in, std::uint8_t* picture, std::string& error);

// Writes the 65,536 bytes of `image` to `path` ("-": `out`, untranslated), under a temporary name
// renamed into place once complete, so that a failure leaves whatever was there before. On
// failure returns false with `error` set to one line naming the problem.
bool WriteDetailImage(const std::string& path, const DetailImage& image, std::FILE* out,
                      std::string& error);
