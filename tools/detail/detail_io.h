// Reading a grey picture and writing a detail image, as files or standard streams.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "terrain/map.h"

// Reads exactly 65,536 bytes from `path` ("-": `in`, untranslated) into `picture`. On failure, or
// when the file holds any other number of bytes, returns false with `error` set to one line
// naming the problem.
bool ReadPicture(const std::string& path, std::FILE* in, std::uint8_t* picture, std::string& error);

// Writes the 65,536 bytes of `image` to `path` ("-": `out`, untranslated), under a temporary name
// renamed into place once complete, so that a failure leaves whatever was there before. On
// failure returns false with `error` set to one line naming the problem.
bool WriteDetailImage(const std::string& path, const DetailImage& image, std::FILE* out,
                      std::string& error);
