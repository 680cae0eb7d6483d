// The paced frame loop.
#pragma once

#include <cstdint>

#include "render/frame.h"

// Draws the next image into the framebuffer for `elapsedMs` since the loop began.
using FrameFn = void (*)(void* context, std::int32_t elapsedMs);

// Whether a frame is due at `nowTick`: more than 20 ms after `lastFrameTick`, the difference
// taken modulo 2^32 so that the pacing holds across a wrap of the tick.
inline bool FrameDue(std::uint32_t nowTick, std::uint32_t lastFrameTick) {
    return static_cast<std::int32_t>(nowTick - lastFrameTick) > kFrameIntervalMs;
}

// The loop's clock between passes.
struct FrameLoop {
    std::uint32_t startTick;
    std::uint32_t lastFrameTick;
};

// Reads the start tick, from which the first frame is due.
FrameLoop StartFrameLoop();

// The tick at which the next frame is due: the first one more than kFrameIntervalMs after the
// last frame began.
inline std::uint32_t NextFrameTick(const FrameLoop& loop) {
    return loop.lastFrameTick + kFrameIntervalMs + 1;
}

// One pass: returns false when QuitRequested(); otherwise, when a frame is due, presents
// `framebuffer` and calls render, and returns true.
bool RunFramePass(FrameLoop& loop, const std::uint32_t* framebuffer, FrameFn render, void* context);

// RunFramePass drawing first: when a frame is due, calls render and then presents `framebuffer`,
// so that the window shows the frame just drawn (a steered flight's answer to its keys).
bool RunShowingFramePass(FrameLoop& loop, const std::uint32_t* framebuffer, FrameFn render,
                         void* context);

// Reads the start tick, then busy-polls until QuitRequested(), making each frame when it is due.
void RunFrameLoop(const std::uint32_t* framebuffer, FrameFn render, void* context);

// Reads the start tick, then runs passes until the user asks to end, after each sleeping
// (SleepUntilTick) until the next frame is due: the screensavers' loop, which must not hold a core.
void RunSleepingFrameLoop(const std::uint32_t* framebuffer, FrameFn render, void* context);
