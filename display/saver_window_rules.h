// The Windows screensaver window's decisions that need no window system: when a pointer move
// ends the full-screen saver, and when the area the frames fill has changed its size.
#pragma once

#include <cstdint>

// A pointer's place on the screen.
struct PointerPlace {
    std::int32_t x;
    std::int32_t y;
};

// An area's size in pixels.
struct AreaSize {
    std::int32_t width;
    std::int32_t height;
};

// Whether the pointer at `now` is more than a few pixels from `start` along either axis.
bool PointerMovedAway(PointerPlace start, PointerPlace now);

// Whether an area of size `now` differs from one of size `before` along either side.
bool SizeChanged(AreaSize before, AreaSize now);
