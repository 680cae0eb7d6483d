// The whole of flyover-detail: arguments, the heights aimed at, the fit and the output.
#pragma once

#include <cstdio>

// Runs flyover-detail with argv[0..argc); standard input is `in`, standard output `out`, messages
// go to `err`. Returns the exit code: 0, or 2 after one line on `err` when anything fails.
int RunDetail(int argc, const char* const* argv, std::FILE* in, std::FILE* out, std::FILE* err);
