// --png: one 8-bit RGB PNG per frame in a directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/output_file.h"

struct PngSequence {
    std::string dir;
    bool createdDir = false;
    std::vector<OutputFile> files;  // entry i holds frame i + 1, closed, until committed
    std::vector<std::uint8_t> rgb;
};

// The file name of frame `frame` (counted from 1): "frame-000001.png" and on.
std::string PngFrameName(std::uint32_t frame);

// Makes sure `dir` is a writable directory, creating it (one level) when it does not exist.
bool BeginPngSequence(const std::string& dir, PngSequence& png, std::string& error);

// Writes the next frame, top row first, under a temporary name.
bool WritePngFrame(PngSequence& png, const std::uint32_t* framebuffer, std::string& error);

// Gives every written frame its final name.
bool CommitPngSequence(PngSequence& png, std::string& error);

// Removes every temporary file, and the directory when this run created it.
void DiscardPngSequence(PngSequence& png);
