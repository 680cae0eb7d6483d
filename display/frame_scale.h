// Where a frame stands when it is shown larger in a window of any size: a whole-number factor and
// the offset of the frame's top-left corner, so that every window pixel shows exactly one frame
// pixel.
#pragma once

#include <cstdint>

// A frame of frameWidth x frameHeight pixels drawn `factor` times larger, its top-left corner at
// (x, y) in the window; x or y is negative where the frame is cropped.
struct FrameScale {
    std::int32_t factor;
    std::int32_t x;
    std::int32_t y;
};

// The smallest whole factor whose frame covers the window, centred, the excess cropped equally on
// both sides (the left and top take the odd pixel).
FrameScale ScaleToCover(std::int32_t windowWidth, std::int32_t windowHeight,
                        std::int32_t frameWidth, std::int32_t frameHeight);

// The largest whole factor whose frame fits inside the window, at least 1, centred; a window
// smaller than the frame crops it as ScaleToCover does.
FrameScale ScaleToFit(std::int32_t windowWidth, std::int32_t windowHeight, std::int32_t frameWidth,
                      std::int32_t frameHeight);
