// The frame's scale and offset in windows of any size, cover and fit.
#include "display/frame_scale.h"

#include <gtest/gtest.h>

namespace {

struct ScaleCase {
    const char* what;
    std::int32_t windowWidth, windowHeight;
    FrameScale cover;
    FrameScale fit;
};

// A 256x256 frame in windows of every shape that matters.
const ScaleCase kCases[] = {
    {"the frame's own size", 256, 256, {1, 0, 0}, {1, 0, 0}},
    {"one pixel more covers at 2", 257, 256, {2, -128, -128}, {1, 0, 0}},
    {"full HD: cover crops rows, fit has bands", 1920, 1080, {8, -64, -484}, {4, 448, 28}},
    {"a tall window takes its height", 300, 1000, {4, -362, -12}, {1, 22, 372}},
    {"an odd excess: the left and top lose the odd pixel", 255, 255, {1, -1, -1}, {1, -1, -1}},
    {"a preview smaller than the frame", 100, 75, {1, -78, -91}, {1, -78, -91}},
    {"one pixel", 1, 1, {1, -128, -128}, {1, -128, -128}},
    {"exact multiples", 1024, 768, {4, 0, -128}, {3, 128, 0}},
    {"a 4K screen", 3840, 2160, {15, 0, -840}, {8, 896, 56}},
};

TEST(FrameScale, CoverAndFitTable) {
    for (const ScaleCase& c : kCases) {
        SCOPED_TRACE(c.what);
        const FrameScale cover = ScaleToCover(c.windowWidth, c.windowHeight, 256, 256);
        EXPECT_EQ(cover.factor, c.cover.factor);
        EXPECT_EQ(cover.x, c.cover.x);
        EXPECT_EQ(cover.y, c.cover.y);
        const FrameScale fit = ScaleToFit(c.windowWidth, c.windowHeight, 256, 256);
        EXPECT_EQ(fit.factor, c.fit.factor);
        EXPECT_EQ(fit.x, c.fit.x);
        EXPECT_EQ(fit.y, c.fit.y);
    }
}

// Covering means no window pixel is left out, and the next smaller factor would leave one.
TEST(FrameScale, CoverIsTheSmallestThatCovers) {
    for (std::int32_t w = 1; w <= 1100; w += 7) {
        for (std::int32_t h = 1; h <= 1100; h += 13) {
            const FrameScale s = ScaleToCover(w, h, 256, 256);
            ASSERT_LE(s.x, 0);
            ASSERT_LE(s.y, 0);
            ASSERT_GE(s.x + 256 * s.factor, w);
            ASSERT_GE(s.y + 256 * s.factor, h);
            ASSERT_TRUE(s.factor == 1 || 256 * (s.factor - 1) < w || 256 * (s.factor - 1) < h);
        }
    }
}

}  // namespace
