// Byte layouts of a captured framebuffer.
#pragma once

#include <cstdint>

#include "render/frame.h"

inline constexpr int kRawFrameBytes = kFramePixels * 4;
inline constexpr int kRgbFrameBytes = kFramePixels * 3;

// Each word as four little-endian bytes, in memory order (bottom row first).
void ToLittleEndian(const std::uint32_t* framebuffer, std::uint8_t* bytes);

// Row `row` of the image counted from the top: framebuffer rows are stored bottom row first.
inline const std::uint32_t* RowFromTop(const std::uint32_t* framebuffer, int row) {
    return framebuffer + (kFrameHeight - 1 - row) * kFrameWidth;
}

// Red, green and blue of each pixel, top row first; the word's fourth byte is dropped.
void ToRgbTopRowFirst(const std::uint32_t* framebuffer, std::uint8_t* rgb);
