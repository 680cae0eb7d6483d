// The bands of a frame enlarged by a whole factor: which frame rows show, and where.
#include "display/frame_blit.h"

#include <algorithm>

FrameBand BandOf(const MonitorPlacement& placement, std::int32_t frameWidth,
                 std::int32_t frameHeight) {
    const ScreenRect& area = placement.area;
    const FrameScale& scale = placement.scale;
    const std::int32_t left = area.x + scale.x;
    const std::int32_t top = area.y + scale.y;
    const std::int32_t x0 = std::max(area.x, left);
    const std::int32_t y0 = std::max(area.y, top);
    const std::int32_t x1 = std::min(area.x + area.width, left + frameWidth * scale.factor);
    const std::int32_t y1 = std::min(area.y + area.height, top + frameHeight * scale.factor);
    if (x1 <= x0 || y1 <= y0) {
        return FrameBand{ScreenRect{0, 0, 0, 0}, 0, 0, scale.factor, left, top};
    }
    const std::int32_t firstRow = (y0 - top) / scale.factor;
    const std::int32_t lastRow = (y1 - 1 - top) / scale.factor;
    return FrameBand{ScreenRect{x0, y0, x1 - x0, y1 - y0},
                     firstRow,
                     lastRow - firstRow + 1,
                     scale.factor,
                     left,
                     top};
}

std::int32_t BandRowTop(const FrameBand& band, std::int32_t j) {
    const std::int32_t top = band.frameTop + (band.firstRow + j) * band.factor;
    return std::clamp(top, band.shown.y, band.shown.y + band.shown.height);
}

void BlitBand(const std::uint32_t* frame, std::int32_t frameWidth, std::int32_t frameHeight,
              const FrameBand& band, std::uint32_t* rows, std::int32_t stride) {
    const std::int32_t factor = band.factor;
    // The frame column of the band's first pixel, and how many of its pixels the band still shows.
    const std::int32_t offset = band.shown.x - band.frameLeft;
    const std::int32_t firstColumn = offset / factor;
    const std::int32_t firstRun = factor - offset % factor;
    for (std::int32_t j = 0; j < band.rows; ++j) {
        // Row r from the top is stored as row frameHeight - 1 - r from the bottom.
        const std::uint32_t* source =
            frame + static_cast<std::ptrdiff_t>(frameHeight - 1 - band.firstRow - j) * frameWidth;
        std::uint32_t* row = rows + static_cast<std::ptrdiff_t>(j) * stride;
        std::uint32_t* const end = row + band.shown.width;
        std::int32_t run = firstRun;
        for (std::int32_t column = firstColumn; column < frameWidth && row < end; ++column) {
            const std::int32_t count =
                std::min<std::int32_t>(run, static_cast<std::int32_t>(end - row));
            std::fill(row, row + count, source[column] | kOpaqueBlack);
            row += count;
            run = factor;
        }
    }
}
