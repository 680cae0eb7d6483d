// Standard output as a byte stream.
#pragma once

#include <cstdio>

// Makes `stream` pass bytes through untranslated; returns false when that is impossible.
bool SetBinaryMode(std::FILE* stream);

// True when `stream` is an interactive terminal.
bool IsTerminal(std::FILE* stream);
