// The time each captured frame is drawn for, in wrapping 32-bit milliseconds.
#include "tools/capture/frame_schedule.h"

std::int32_t FrameElapsedMs(std::int32_t startMs, std::uint32_t intervalMs, std::uint32_t frame) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(startMs) + frame * intervalMs);
}
