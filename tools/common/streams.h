// The standard streams as the tools use them: bytes passed through, and whether a person watches.
#pragma once

#include <cstdio>

// Flushes `stream` (an output one) and makes it pass bytes through untranslated; false when that is
// impossible.
bool SetBinaryMode(std::FILE* stream);

// True when `stream` is an interactive terminal.
bool IsTerminal(std::FILE* stream);
