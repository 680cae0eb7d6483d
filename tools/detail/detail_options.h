// The command line of flyover-detail.
#pragma once

#include <string>

#include "terrain/builtin_terrain.h"
#include "terrain/detail_noise.h"
#include "tools/common/options.h"

struct DetailOptions {
    DetailNoise noise;                      // the heights' shape where there is no picture
    HeightRange range;                      // what the noise or the picture is stretched to
    std::string picturePath;                // empty: the heights are noise; "-" is standard input
    std::string outputPath;                 // "-" is standard output
    const BuiltinTerrain* style = nullptr;  // a built-in terrain's image in place of the heights
    bool listStyles = false;                // --style list: print the styles, write nothing
    std::string colourMapPath;              // with a picture: its colour map too; "-": stdout
};

// Reads argv[1..argc) into `options` (flags not given keep their defaults); -h or --help anywhere
// gives kHelp. With --style list there is no output file and nothing else is read. On kError,
// `error` is one line naming the problem and `options` is left alone.
ParseOutcome ParseDetailArgs(int argc, const char* const* argv, DetailOptions& options,
                             std::string& error);

// The usage text printed by --help.
std::string DetailUsage();

// The built-in terrains --style takes, a line each with what it is, as --style list prints them.
std::string StyleList();
