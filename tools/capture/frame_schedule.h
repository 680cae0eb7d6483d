// When each captured frame is drawn and where its camera starts.
#pragma once

#include <cstdint>

#include "render/camera.h"

// The elapsedMs of frame `frame` (counted from 1): start + frame * interval, wrapping at 32 bits.
std::int32_t FrameElapsedMs(std::int32_t startMs, std::uint32_t intervalMs, std::uint32_t frame);

// Leaves `camera` as `steps` calls of StepCamera would; fast for any count, since the flight comes
// to a standstill after some tens of millions of steps.
void SkipCamera(CameraState& camera, std::uint64_t steps);
