// --webp: one lossless animated WebP of every frame, written as the frames come.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/output_file.h"

struct WebpAnimation {
    OutputFile file;
    std::uint32_t frameMs = 0;
    std::uint64_t riffBytes = 0;  // written after the RIFF size field, so far
    std::vector<std::uint8_t> rgb;
    std::vector<std::uint8_t> encoded;  // the last frame's whole WebP file, its room kept
};

// The most bytes an animation holds after the RIFF header's size field: that field has 32 bits.
inline constexpr std::uint64_t kMaxWebpRiffBytes = 0xFFFFFFF6;

// Opens `path` for an animation of `frames` frames shown `frameMs` each and writes its header.
// The file must be seekable (its size is written last): a pipe or terminal is refused.
bool BeginWebpAnimation(const std::string& path, std::uint32_t frames, std::uint32_t frameMs,
                        WebpAnimation& webp, std::string& error);

// Encodes the next frame, top row first, colours exact, and appends it to the file.
bool WriteWebpFrame(WebpAnimation& webp, const std::uint32_t* framebuffer, std::string& error);

// Writes the file's size into its header and gives the file its final name.
bool CommitWebpAnimation(WebpAnimation& webp, std::string& error);

// Removes the temporary file.
void DiscardWebpAnimation(WebpAnimation& webp);
