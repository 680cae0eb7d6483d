#include "display/frame_blit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A 3x2 frame, bottom row first: its top row reads 4 5 6, its bottom row 1 2 3.
const std::uint32_t kFrame[] = {1, 2, 3, 4, 5, 6};

// The image BlitScaledFrame makes of kFrame, as plain words (0 for black, the top byte cleared).
std::vector<std::uint32_t> Blit(const FrameScale& scale, std::int32_t width, std::int32_t height,
                                std::int32_t stride) {
    std::vector<std::uint32_t> image(static_cast<std::size_t>(stride) * height, 0x12345678u);
    BlitScaledFrame(kFrame, 3, 2, scale, image.data(), width, height, stride);
    std::vector<std::uint32_t> words;
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < stride; ++x) {
            const std::uint32_t word = image[y * stride + x];
            if (x < width) {
                EXPECT_EQ(word & 0xFF000000u, 0xFF000000u) << "opaque at " << x << ", " << y;
                words.push_back(word & 0xFFFFFFu);
            } else {
                EXPECT_EQ(word, 0x12345678u) << "the padding past the row is left alone";
            }
        }
    }
    return words;
}

TEST(FrameBlit, TopRowFirstAtFactorOne) {
    EXPECT_EQ(Blit({1, 0, 0}, 3, 2, 3), (std::vector<std::uint32_t>{4, 5, 6, 1, 2, 3}));
}

TEST(FrameBlit, EachPixelABlockOfTheFactor) {
    EXPECT_EQ(Blit({2, 0, 0}, 6, 4, 6), (std::vector<std::uint32_t>{
                                            4, 4, 5, 5, 6, 6,  //
                                            4, 4, 5, 5, 6, 6,  //
                                            1, 1, 2, 2, 3, 3,  //
                                            1, 1, 2, 2, 3, 3,  //
                                        }));
}

TEST(FrameBlit, CroppedOnEverySideWhenItCovers) {
    // Factor 3 in a 5x4 window at (-2, -1): parts of blocks at each edge.
    EXPECT_EQ(Blit({3, -2, -1}, 5, 4, 7), (std::vector<std::uint32_t>{
                                              4, 5, 5, 5, 6,  //
                                              4, 5, 5, 5, 6,  //
                                              1, 2, 2, 2, 3,  //
                                              1, 2, 2, 2, 3,  //
                                          }));
}

TEST(FrameBlit, BlackAroundAFittedFrame) {
    EXPECT_EQ(Blit({1, 1, 1}, 5, 4, 5), (std::vector<std::uint32_t>{
                                            0, 0, 0, 0, 0,  //
                                            0, 4, 5, 6, 0,  //
                                            0, 1, 2, 3, 0,  //
                                            0, 0, 0, 0, 0,  //
                                        }));
}

TEST(FrameBlit, AFrameEntirelyOutsideLeavesBlack) {
    EXPECT_EQ(Blit({1, 4, 0}, 3, 2, 3), (std::vector<std::uint32_t>(6, 0)));
    EXPECT_EQ(Blit({1, -3, 0}, 3, 2, 3), (std::vector<std::uint32_t>(6, 0)));
}

}  // namespace
