// A framebuffer as little-endian words, or as RGB bytes top row first.
#include "tools/capture/frame_pixels.h"

// Shifting takes the bytes by value, so the result does not depend on the host's byte order:
// 0x11223344 becomes 44 33 22 11.
void ToLittleEndian(const std::uint32_t* framebuffer, std::uint8_t* bytes) {
    for (int i = 0; i < kFramePixels; ++i, bytes += 4) {
        const std::uint32_t word = framebuffer[i];
        bytes[0] = static_cast<std::uint8_t>(word);
        bytes[1] = static_cast<std::uint8_t>(word >> 8);
        bytes[2] = static_cast<std::uint8_t>(word >> 16);
        bytes[3] = static_cast<std::uint8_t>(word >> 24);
    }
}

void ToRgbTopRowFirst(const std::uint32_t* framebuffer, std::uint8_t* rgb) {
    for (int row = 0; row < kFrameHeight; ++row) {
        // Row 0 is the last row stored. `rgb` runs on without padding between rows, so the output
        // fills exactly kRgbFrameBytes; the word 0x00AABBCC gives AA BB CC.
        const std::uint32_t* word = RowFromTop(framebuffer, row);
        for (int column = 0; column < kFrameWidth; ++column, rgb += 3) {
            rgb[0] = static_cast<std::uint8_t>(word[column] >> 16);
            rgb[1] = static_cast<std::uint8_t>(word[column] >> 8);
            rgb[2] = static_cast<std::uint8_t>(word[column]);
        }
    }
}
