// WebP animations decoded back to their frames, for the tests of what --webp writes.
#pragma once

#include <cstdint>
#include <vector>

struct DecodedWebpFrame {
    std::vector<std::uint8_t> rgba;  // the canvas, top row first, 4 bytes a pixel
    int timestamp;                   // the end of the frame, in milliseconds
};

struct DecodedWebp {
    bool valid = false;  // the decoder took the file and told its size
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t frameCount = 0;  // as the file states it
    std::uint32_t loopCount = 0;
    std::vector<DecodedWebpFrame> frames;  // as many as decode, in order
};

// Decodes the animation `file` to RGBA canvases; stops at the first frame that fails to decode.
DecodedWebp DecodeWebp(const std::vector<std::uint8_t>& file);
