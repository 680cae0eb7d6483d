// The standard streams as the tools use them: bytes passed through, and whether a person watches.
#pragma once

#include <cstdio>

// Makes `stream` (an input one) pass bytes through untranslated; false when that is impossible.
bool SetBinaryInput(std::FILE* stream);

// Flushes `stream` (an output one) and makes it pass bytes through untranslated; false when that is
// impossible.
bool SetBinaryOutput(std::FILE* stream);

// True when `stream` is an interactive terminal.
bool IsTerminal(std::FILE* stream);
