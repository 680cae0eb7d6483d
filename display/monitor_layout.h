// One flight per monitor: where a frame stands in each monitor's part of a window that spans
// several, so that every monitor shows a whole flight of its own, scaled and centred on it.
#pragma once

#include <cstdint>

#include "display/frame_scale.h"

// The most monitors laid out; any beyond are left black.
inline constexpr int kMaxMonitors = 16;

// A rectangle in window pixels: the top-left corner and the size.
struct ScreenRect {
    std::int32_t x;
    std::int32_t y;
    std::int32_t width;
    std::int32_t height;
};

// One monitor's part of the window and the frame's place in it, `scale` relative to `area`.
struct MonitorPlacement {
    ScreenRect area;
    FrameScale scale;
};

// Lays a frameWidth x frameHeight frame out on each of `count` monitors (rectangles in window
// coordinates), each clipped to the window (windowWidth x windowHeight); monitors that fall
// outside it, and repeats of a rectangle already laid out (mirrored outputs), are dropped. With
// no monitor left the whole window is one. Scaled to cover each area, or with `fit` to fit it.
// Writes at most kMaxMonitors placements to `out` and returns how many.
int LayOutMonitors(const ScreenRect* monitors, int count, std::int32_t windowWidth,
                   std::int32_t windowHeight, bool fit, std::int32_t frameWidth,
                   std::int32_t frameHeight, MonitorPlacement* out);
