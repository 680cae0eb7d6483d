// The detail image that comes with the programs, for where no other is given.
#pragma once

#include "terrain/map.h"

// Reads the program's own detail file, the first that opens of: the installed one
// (/usr/share/flyover/pic.raw, on Linux) and "pic.raw" beside the program's file. Returns whether
// one was read; otherwise `image` is left as it was. Creates no file.
bool ReadProgramDetail(DetailImage& image);
