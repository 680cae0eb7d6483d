// The flights' places on several monitors, as a table, and the monitor limit.
#include "display/monitor_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks how a window is divided among monitors: every case passes its rectangles to
// LayOutMonitors and compares the returned count, then the placements in order. An expected area
// is in window coordinates, while its scale offset is relative to that area, so equal monitors at
// x = 0 and x = 1920 both expect offset -64. With fit false the frame covers the area, with fit
// true it is fitted inside.
struct LayoutCase {
    const char* what;
    std::vector<ScreenRect> monitors;  // in window coordinates
    std::int32_t windowWidth, windowHeight;
    bool fit;
    std::vector<MonitorPlacement> expected;
};

// The factor comes from the part inside the window: 1920x1080 at (1000, -80) is cut to 920x1000,
// which 256 * 4 = 1024 covers, leaving offsets (920 - 1024) / 2 = -52 and (1000 - 1024) / 2 = -12.
const LayoutCase kCases[] = {
    {"one monitor is the whole window, as without any",
     {{0, 0, 1920, 1080}},
     1920,
     1080,
     false,
     {{{0, 0, 1920, 1080}, {8, -64, -484}}}},
    {"no monitor: the whole window", {}, 1920, 1080, false, {{{0, 0, 1920, 1080}, {8, -64, -484}}}},
    {"two side by side: a flight centred on each",
     {{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}},
     3840,
     1080,
     false,
     {{{0, 0, 1920, 1080}, {8, -64, -484}}, {{1920, 0, 1920, 1080}, {8, -64, -484}}}},
    {"two side by side, fitted",
     {{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}},
     3840,
     1080,
     true,
     {{{0, 0, 1920, 1080}, {4, 448, 28}}, {{1920, 0, 1920, 1080}, {4, 448, 28}}}},
    {"mirrored outputs repeat a rectangle: laid out once",
     {{0, 0, 1024, 768}, {0, 0, 1024, 768}},
     1024,
     768,
     false,
     {{{0, 0, 1024, 768}, {4, 0, -128}}}},
    {"a daemon's window on the second monitor: the first lies outside it",
     {{-1920, 0, 1920, 1080}, {0, 0, 1920, 1080}},
     1920,
     1080,
     false,
     {{{0, 0, 1920, 1080}, {8, -64, -484}}}},
    {"a monitor partly outside the window: its part inside",
     {{1000, -80, 1920, 1080}},
     1920,
     1080,
     false,
     {{{1000, 0, 920, 1000}, {4, -52, -12}}}},
    {"every monitor outside the window: the whole window",
     {{2000, 0, 800, 600}, {0, 1100, 800, 600}},
     1920,
     1080,
     true,
     {{{0, 0, 1920, 1080}, {4, 448, 28}}}},
    {"monitors of two sizes, a dead corner under the smaller",
     {{0, 0, 800, 600}, {800, 0, 768, 768}},
     1568,
     768,
     true,
     {{{0, 0, 800, 600}, {2, 144, 44}}, {{800, 0, 768, 768}, {3, 0, 0}}}},
};

TEST(MonitorLayout, Table) {
    for (const LayoutCase& c : kCases) {
        SCOPED_TRACE(c.what);
        // The call is given no capacity, so the array must have room for kMaxMonitors placements.
        MonitorPlacement out[kMaxMonitors];
        const int count = LayOutMonitors(c.monitors.data(), static_cast<int>(c.monitors.size()),
                                         c.windowWidth, c.windowHeight, c.fit, 256, 256, out);
        // Must stop the test on a mismatch: the loop indexes c.expected by count.
        ASSERT_EQ(count, static_cast<int>(c.expected.size()));
        for (int i = 0; i < count; ++i) {
            const MonitorPlacement& e = c.expected[i];
            EXPECT_EQ(out[i].area.x, e.area.x) << i;
            EXPECT_EQ(out[i].area.y, e.area.y) << i;
            EXPECT_EQ(out[i].area.width, e.area.width) << i;
            EXPECT_EQ(out[i].area.height, e.area.height) << i;
            EXPECT_EQ(out[i].scale.factor, e.scale.factor) << i;
            EXPECT_EQ(out[i].scale.x, e.scale.x) << i;
            EXPECT_EQ(out[i].scale.y, e.scale.y) << i;
        }
    }
}

// A wall of more monitors than are laid out: the first kMaxMonitors, the rest left black.
TEST(MonitorLayout, AtMostTheLimit) {
    std::vector<ScreenRect> monitors;
    for (int i = 0; i < kMaxMonitors + 4; ++i) {
        // The rectangles must differ, because repeated ones are laid out once and would not reach
        // the limit.
        monitors.push_back({i * 256, 0, 256, 256});
    }
    MonitorPlacement out[kMaxMonitors];
    // The window spans all kMaxMonitors + 4 monitors, so none is dropped for lying outside and
    // only the limit can lower the count.
    ASSERT_EQ(LayOutMonitors(monitors.data(), static_cast<int>(monitors.size()),
                             256 * (kMaxMonitors + 4), 256, false, 256, 256, out),
              kMaxMonitors);
    // The last slot holds the last monitor within the limit, so it is the surplus at the end that
    // is left out.
    EXPECT_EQ(out[kMaxMonitors - 1].area.x, 256 * (kMaxMonitors - 1));
}

}  // namespace
