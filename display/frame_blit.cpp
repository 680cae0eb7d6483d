#include "display/frame_blit.h"

#include <algorithm>
#include <cstring>

namespace {

// One image row from frame row `source` (frameWidth words), each word repeated `factor` times
// from image column `x` on, clipped to the row.
void BlitRow(const std::uint32_t* source, std::int32_t frameWidth, std::int32_t factor,
             std::int32_t x, std::uint32_t* row, std::int32_t width) {
    std::fill(row, row + width, kOpaqueBlack);
    // The first frame column that reaches into the row, and where its run of pixels begins.
    const std::int32_t first = x < 0 ? -x / factor : 0;
    std::int32_t left = x + first * factor;
    for (std::int32_t column = first; column < frameWidth && left < width; ++column) {
        const std::int32_t begin = std::max(left, 0);
        const std::int32_t end = std::min(left + factor, width);
        std::fill(row + begin, row + end, source[column] | kOpaqueBlack);
        left += factor;
    }
}

}  // namespace

void BlitScaledFrame(const std::uint32_t* frame, std::int32_t frameWidth, std::int32_t frameHeight,
                     const FrameScale& scale, std::uint32_t* image, std::int32_t imageWidth,
                     std::int32_t imageHeight, std::int32_t imageStride) {
    const std::int32_t factor = scale.factor;
    std::int32_t drawnRow = -1;  // the frame row (from the top) the previous image row shows
    const std::uint32_t* previous = nullptr;
    for (std::int32_t y = 0; y < imageHeight; ++y) {
        std::uint32_t* row = image + static_cast<std::ptrdiff_t>(y) * imageStride;
        const std::int32_t offset = y - scale.y;
        const std::int32_t frameRow = offset >= 0 ? offset / factor : -1;
        if (frameRow < 0 || frameRow >= frameHeight) {
            std::fill(row, row + imageWidth, kOpaqueBlack);
            drawnRow = -1;
            continue;
        }
        if (frameRow == drawnRow) {
            // The rows of one frame row are alike: copy the one just drawn.
            std::memcpy(row, previous, static_cast<std::size_t>(imageWidth) * sizeof(*row));
        } else {
            // Row r from the top is stored as row frameHeight - 1 - r from the bottom.
            const std::uint32_t* source =
                frame + static_cast<std::ptrdiff_t>(frameHeight - 1 - frameRow) * frameWidth;
            BlitRow(source, frameWidth, factor, scale.x, row, imageWidth);
            drawnRow = frameRow;
        }
        previous = row;
    }
}
