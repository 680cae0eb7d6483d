// The whole capture: arguments, detail image, heightmap, frames and outputs.
#pragma once

#include <cstdio>

// Runs flyover-capture with argv[0..argc); standard output is `out`, messages go to `err`.
// Returns the exit code: 0, or 2 after one line on `err` when anything fails.
int RunCapture(int argc, const char* const* argv, std::FILE* out, std::FILE* err);
