// The fixed size of every frame (the window, the framebuffer and the view-ray table) and the pace
// they are drawn at.
#pragma once

#include <cstdint>

inline constexpr std::int32_t kFrameWidth = 256;
inline constexpr std::int32_t kFrameHeight = 256;
inline constexpr std::int32_t kFramePixels = kFrameWidth * kFrameHeight;

// A frame is due once more than this many milliseconds have passed since the previous one
// began: the tick difference must exceed it.
inline constexpr std::int32_t kFrameIntervalMs = 20;
