// The whole-number factor and offset of a frame shown in a window of any size, cover or fit.
#include "display/frame_scale.h"

#include <algorithm>

namespace {

// Floor division for a possibly negative numerator and a positive divisor.
std::int32_t FloorHalf(std::int32_t value) {
    return value >= 0 ? value / 2 : -((-value + 1) / 2);
}

FrameScale Centred(std::int32_t factor, std::int32_t windowWidth, std::int32_t windowHeight,
                   std::int32_t frameWidth, std::int32_t frameHeight) {
    return FrameScale{factor, FloorHalf(windowWidth - frameWidth * factor),
                      FloorHalf(windowHeight - frameHeight * factor)};
}

}  // namespace

FrameScale ScaleToCover(std::int32_t windowWidth, std::int32_t windowHeight,
                        std::int32_t frameWidth, std::int32_t frameHeight) {
    const std::int32_t across = (std::max(windowWidth, 1) + frameWidth - 1) / frameWidth;
    const std::int32_t down = (std::max(windowHeight, 1) + frameHeight - 1) / frameHeight;
    return Centred(std::max(across, down), windowWidth, windowHeight, frameWidth, frameHeight);
}

FrameScale ScaleToFit(std::int32_t windowWidth, std::int32_t windowHeight, std::int32_t frameWidth,
                      std::int32_t frameHeight) {
    const std::int32_t factor =
        std::max(std::min(windowWidth / frameWidth, windowHeight / frameHeight), 1);
    return Centred(factor, windowWidth, windowHeight, frameWidth, frameHeight);
}
