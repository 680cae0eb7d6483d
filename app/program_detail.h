// The detail image that comes with the programs, for where no other is given.
#pragma once

#include <cstddef>

#include "render/flight.h"
#include "terrain/shipped_detail.h"

// Room for the longest path the programs look up beside themselves.
inline constexpr std::size_t kProgramPathRoom = 4096;

// The program's own detail files, in the order they are tried.
struct ProgramDetail {
    char beside[kProgramPathRoom];  // "pic.raw" beside the program's file
    const char* paths[2];
    std::size_t count;
};

// Names the program's own detail files that can be named: the installed one
// (FLYOVER_INSTALLED_DETAIL, on Linux), then "pic.raw" beside the program's file. Creates no file.
void FindProgramDetail(ProgramDetail& own);

// The program's own detail files, else the built-in terrain: where the savers fall back to.
inline DetailSource OwnOrBuiltInDetail(const ProgramDetail& own) {
    return {false, own.paths, own.count, NoDetail::kMade, MakeShippedDetail};
}
