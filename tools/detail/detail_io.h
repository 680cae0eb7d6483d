// Writing a detail image to a file or to standard output.
#pragma once

#include <string>

#include "terrain/map.h"

// Writes the 65,536 bytes of `image` to `path` ("-": standard output, untranslated). On failure
// returns false with `error` set to one line naming the problem.
bool WriteDetailImage(const std::string& path, const DetailImage& image, std::string& error);
