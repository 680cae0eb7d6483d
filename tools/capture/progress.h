// A progress bar on standard error for captures that take a while.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

struct Progress {
    std::FILE* stream = nullptr;  // null: no bar
    std::uint32_t total = 0;
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::time_point lastDrawn;
    bool shown = false;
};

// Prepares a bar for `total` frames on `stream`, drawn only when `stream` is a terminal.
void BeginProgress(Progress& progress, std::FILE* stream, std::uint32_t total);

// Notes that `done` frames are finished; the bar appears once the capture has run a second.
void UpdateProgress(Progress& progress, std::uint32_t done);

// Ends the bar's line, if one was drawn.
void EndProgress(Progress& progress);
