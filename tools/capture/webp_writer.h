// --webp: one lossless animated WebP of every frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/output_file.h"

struct WebPAnimEncoder;

struct WebpAnimation {
    OutputFile file;
    WebPAnimEncoder* encoder = nullptr;
    std::int32_t frameMs = 0;
    std::int32_t timestampMs = 0;  // where the next frame begins
    std::vector<std::uint8_t> rgb;
};

// Opens `path` for an animation of `frames` frames shown `frameMs` each.
bool BeginWebpAnimation(const std::string& path, std::uint32_t frames, std::uint32_t frameMs,
                        WebpAnimation& webp, std::string& error);

// Encodes the next frame, top row first, colours exact.
bool WriteWebpFrame(WebpAnimation& webp, const std::uint32_t* framebuffer, std::string& error);

// Assembles the animation and gives the file its final name.
bool CommitWebpAnimation(WebpAnimation& webp, std::string& error);

// Drops the encoder and the temporary file.
void DiscardWebpAnimation(WebpAnimation& webp);
