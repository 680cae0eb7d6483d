// When each captured frame is drawn.
#pragma once

#include <cstdint>

// The elapsedMs of frame `frame` (counted from 1): start + frame * interval, wrapping at 32 bits.
std::int32_t FrameElapsedMs(std::int32_t startMs, std::uint32_t intervalMs, std::uint32_t frame);
