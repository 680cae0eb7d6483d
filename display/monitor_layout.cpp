// Where each monitor's flight stands in a window that spans several monitors.
#include "display/monitor_layout.h"

#include <algorithm>

namespace {

// `rect` clipped to the window; an empty rectangle when they do not meet.
ScreenRect ClipToWindow(const ScreenRect& rect, std::int32_t windowWidth,
                        std::int32_t windowHeight) {
    // The edges are 64-bit because x + width can pass the 32-bit limit: 2147483000 + 1920 would
    // overflow. A negative size counts as 0.
    const std::int64_t left = std::max<std::int64_t>(rect.x, 0);
    const std::int64_t top = std::max<std::int64_t>(rect.y, 0);
    const std::int64_t right =
        std::min<std::int64_t>(std::int64_t{rect.x} + std::max(rect.width, 0), windowWidth);
    const std::int64_t bottom =
        std::min<std::int64_t>(std::int64_t{rect.y} + std::max(rect.height, 0), windowHeight);
    // Rectangles that merely touch the window are empty too, and all come back as zeros, so the
    // caller can test the width alone.
    if (right <= left || bottom <= top) {
        return ScreenRect{0, 0, 0, 0};
    }
    return ScreenRect{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                      static_cast<std::int32_t>(right - left),
                      static_cast<std::int32_t>(bottom - top)};
}

bool SameRect(const ScreenRect& a, const ScreenRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

}  // namespace

int LayOutMonitors(const ScreenRect* monitors, int count, std::int32_t windowWidth,
                   std::int32_t windowHeight, bool fit, std::int32_t frameWidth,
                   std::int32_t frameHeight, MonitorPlacement* out) {
    int placed = 0;
    // Appends without checking for room; the loop's condition keeps `placed` below kMaxMonitors.
    const auto place = [&](const ScreenRect& area) {
        const FrameScale scale =
            fit ? ScaleToFit(area.width, area.height, frameWidth, frameHeight)
                : ScaleToCover(area.width, area.height, frameWidth, frameHeight);
        out[placed++] = MonitorPlacement{area, scale};
    };
    // The limit is on placements, not on `i`, so monitors dropped here use up no slot.
    for (int i = 0; i < count && placed < kMaxMonitors; ++i) {
        const ScreenRect area = ClipToWindow(monitors[i], windowWidth, windowHeight);
        if (area.width == 0) {
            continue;
        }
        // Compared after clipping: in a 1920x1080 window, monitors of 1920x1080 and 1920x1200 at
        // the origin give the same area, and the second is dropped.
        const bool repeat = std::any_of(
            out, out + placed, [&](const MonitorPlacement& p) { return SameRect(p.area, area); });
        if (!repeat) {
            place(area);
        }
    }
    // Also reached when `count` is 0, so at least one placement is returned.
    if (placed == 0) {
        place(ScreenRect{0, 0, std::max(windowWidth, 0), std::max(windowHeight, 0)});
    }
    return placed;
}
