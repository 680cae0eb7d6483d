// The fixed size of every frame: the window, the framebuffer and the view-ray table.
#pragma once

#include <cstdint>

inline constexpr std::int32_t kFrameWidth = 256;
inline constexpr std::int32_t kFrameHeight = 256;
inline constexpr std::int32_t kFramePixels = kFrameWidth * kFrameHeight;
