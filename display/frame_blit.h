// Drawing a frame enlarged by a whole factor into a window-sized image, nearest neighbour.
#pragma once

#include <cstdint>

#include "display/frame_scale.h"

// Opaque black, and the bits that make any word opaque; a window without alpha ignores them.
inline constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;

// Fills the image (imageWidth x imageHeight words, top row first, rows `imageStride` words apart)
// with the frame (frameWidth x frameHeight words, bottom row first) placed by `scale`: each image
// pixel is the frame pixel it covers with its top byte set, and opaque black where none is.
void BlitScaledFrame(const std::uint32_t* frame, std::int32_t frameWidth, std::int32_t frameHeight,
                     const FrameScale& scale, std::uint32_t* image, std::int32_t imageWidth,
                     std::int32_t imageHeight, std::int32_t imageStride);
