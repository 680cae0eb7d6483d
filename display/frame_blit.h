// A frame enlarged by a whole factor, nearest neighbour, as the rows that differ: each frame row
// that shows on a monitor drawn once, widened, for the server to repeat down its block.
#pragma once

#include <cstdint>

#include "display/monitor_layout.h"

// Opaque black, and the bits that make any word opaque; a window without alpha ignores them.
inline constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;

// What of a frame shows on one monitor: the window pixels `shown` that the enlarged frame
// covers there, and the `rows` frame rows (from the top, the first `firstRow`) that reach them.
// Band row j is frame row firstRow + j widened to shown.width pixels; it fills the window rows
// from BandRowTop(band, j) to BandRowTop(band, j + 1). No rows when the frame misses the area.
struct FrameBand {
    ScreenRect shown;
    std::int32_t firstRow;
    std::int32_t rows;
    std::int32_t factor;
    std::int32_t frameLeft;  // the enlarged frame's top-left corner in the window
    std::int32_t frameTop;
};

// The band of a frameWidth x frameHeight frame placed on one monitor.
FrameBand BandOf(const MonitorPlacement& placement, std::int32_t frameWidth,
                 std::int32_t frameHeight);

// The first window row that band row j fills, for j from 0 to band.rows (the end of the last).
std::int32_t BandRowTop(const FrameBand& band, std::int32_t j);

// Fills band.rows rows of band.shown.width words (`stride` words apart) from the frame
// (frameWidth x frameHeight words, bottom row first): each word the frame pixel it covers, with
// its top byte set.
void BlitBand(const std::uint32_t* frame, std::int32_t frameWidth, std::int32_t frameHeight,
              const FrameBand& band, std::uint32_t* rows, std::int32_t stride);
