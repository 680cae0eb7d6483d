// --png: one 8-bit RGB PNG per frame in a directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/replace_directory.h"

struct PngSequence {
    std::string dir;                   // empty: no --png
    DirectoryReplacement replacement;  // the frames, in a directory beside `dir` until committed
    std::vector<std::uint8_t> rgb;
};

// The file name of frame `frame` (counted from 1): "frame-000001.png" and on.
std::string PngFrameName(std::uint32_t frame);

// Starts a new directory of frames beside `dir`, which must be missing or hold only frames.
bool BeginPngSequence(const std::string& dir, PngSequence& png, std::string& error);

// Writes the next frame, top row first, into the new directory.
bool WritePngFrame(PngSequence& png, const std::uint32_t* framebuffer, std::string& error);

// Puts the new directory in the place of `dir` in one step, and removes the old frames.
bool CommitPngSequence(PngSequence& png, std::string& error);

// Removes the new directory and its frames, leaving `dir` as it was.
void DiscardPngSequence(PngSequence& png);
