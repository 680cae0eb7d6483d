// Reading a grey picture and writing a detail image, as files or standard streams.
#pragma once

#include <cstdint>
#include <string>

#include "terrain/map.h"

// Reads exactly 65,536 bytes from `path` ("-": standard input, untranslated) into `picture`. On
// failure, or when the file holds any other number of bytes, returns false with `error` set to
// one line naming the problem.
bool ReadPicture(const std::string& path, std::uint8_t* picture, std::string& error);

// Writes the 65,536 bytes of `image` to `path` ("-": standard output, untranslated). On failure
// returns false with `error` set to one line naming the problem.
bool WriteDetailImage(const std::string& path, const DetailImage& image, std::string& error);
