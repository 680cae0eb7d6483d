// The paced frame loop.
#pragma once

#include <cstdint>

// Draws the next image into the framebuffer for `elapsedMs` since the loop began.
using FrameFn = void (*)(void* context, std::int32_t elapsedMs);

// Minimum tick difference, exclusive, between the starts of two frames.
inline constexpr std::int32_t kFrameIntervalMs = 20;

// The loop's clock between passes.
struct FrameLoop {
    std::uint32_t startTick;
    std::uint32_t lastFrameTick;
};

// Reads the start tick; the first frame is due more than 20 ms after it.
FrameLoop StartFrameLoop();

// Milliseconds from `nowTick` until the first tick at which the next frame is due; 0 when it is
// due now.
std::uint32_t MsUntilFrameDue(const FrameLoop& loop, std::uint32_t nowTick);

// One pass: returns false when Escape is down; otherwise, when more than 20 ms have passed since
// the previous frame began, presents `framebuffer` and calls render, and returns true.
bool RunFramePass(FrameLoop& loop, const std::uint32_t* framebuffer, FrameFn render, void* context);

// Reads the start tick, then busy-polls until Escape is down: whenever more than 20 ms have
// passed since the previous frame began, presents `framebuffer` and calls render.
void RunFrameLoop(const std::uint32_t* framebuffer, FrameFn render, void* context);
