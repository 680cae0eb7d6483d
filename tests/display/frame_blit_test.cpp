// The bands of an enlarged frame, as a table of cases.
#include "display/frame_blit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A 3x2 frame, bottom row first: its top row reads 4 5 6, its bottom row 1 2 3.
const std::uint32_t kFrame[] = {1, 2, 3, 4, 5, 6};

// One placement of kFrame with the band expected from it. Screen lines count downwards but kFrame
// is stored bottom row first, so an uncropped band reads 4 5 6 before 1 2 3.
struct BandCase {
    const char* what;
    MonitorPlacement placement;
    ScreenRect shown;
    // Counted from the frame's top: factor 2 with y offset -2 crops both lines of row 0, so the
    // band starts at 1.
    std::int32_t firstRow;
    // One entry more than rows, the last being the edge below the band. Tops 20, 22, 24 give two
    // lines per row although the factor is 3.
    std::vector<std::int32_t> rowTops;             // BandRowTop for j = 0 .. rows
    std::vector<std::vector<std::uint32_t>> rows;  // the band, top-byte cleared
};

// A column is (x - scale.x) / factor: with factor 3 and offset -2, x = 0 gives 0, 1 to 3 give 1,
// and 4 gives 2, hence 4 5 5 5 6.
const BandCase kCases[] = {
    {"factor 1, top row first",
     {{0, 0, 3, 2}, {1, 0, 0}},
     {0, 0, 3, 2},
     0,
     {0, 1, 2},
     {{4, 5, 6}, {1, 2, 3}}},
    {"factor 2 on a second monitor",
     {{100, 10, 6, 4}, {2, 0, 0}},
     {100, 10, 6, 4},
     0,
     {10, 12, 14},
     {{4, 4, 5, 5, 6, 6}, {1, 1, 2, 2, 3, 3}}},
    {"cropped on every side: parts of the edge blocks",
     {{10, 20, 5, 4}, {3, -2, -1}},
     {10, 20, 5, 4},
     0,
     {20, 22, 24},
     {{4, 5, 5, 5, 6}, {1, 2, 2, 2, 3}}},
    {"cropped to the bottom frame row alone",
     {{0, 0, 6, 2}, {2, 0, -2}},
     {0, 0, 6, 2},
     1,
     {0, 2},
     {{1, 1, 2, 2, 3, 3}}},
    {"fitted on black: only the frame's pixels",
     {{0, 0, 5, 4}, {1, 1, 1}},
     {1, 1, 3, 2},
     0,
     {1, 2, 3},
     {{4, 5, 6}, {1, 2, 3}}},
    {"a frame beside the area shows nothing", {{0, 0, 3, 2}, {1, 4, 0}}, {0, 0, 0, 0}, 0, {}, {}},
};

TEST(FrameBlit, BandTable) {
    constexpr std::int32_t kStride = 8;
    for (const BandCase& c : kCases) {
        SCOPED_TRACE(c.what);
        const FrameBand band = BandOf(c.placement, 3, 2);
        EXPECT_EQ(band.shown.x, c.shown.x);
        EXPECT_EQ(band.shown.y, c.shown.y);
        EXPECT_EQ(band.shown.width, c.shown.width);
        EXPECT_EQ(band.shown.height, c.shown.height);
        EXPECT_EQ(band.firstRow, c.firstRow);
        // Ends the test on a mismatch, since band.rows bounds the indexing of the expected vectors
        // below.
        ASSERT_EQ(band.rows, static_cast<std::int32_t>(c.rows.size()));
        // Without the second condition an empty band would still read rowTops[0] of an empty
        // vector.
        for (std::int32_t j = 0; j <= band.rows && band.rows > 0; ++j) {
            EXPECT_EQ(BandRowTop(band, j), c.rowTops[j]) << "row " << j;
        }
        // One image row per frame row, not per screen line; the blit enlarges only across.
        std::vector<std::uint32_t> image(static_cast<std::size_t>(kStride) * band.rows,
                                         0x12345678u);
        BlitBand(kFrame, 3, 2, band, image.data(), kStride);
        for (std::int32_t j = 0; j < band.rows; ++j) {
            std::vector<std::uint32_t> words;
            for (std::int32_t x = 0; x < kStride; ++x) {
                const std::uint32_t word = image[j * kStride + x];
                if (x < band.shown.width) {
                    EXPECT_EQ(word & 0xFF000000u, 0xFF000000u) << "opaque at " << x << ", " << j;
                    words.push_back(word & 0xFFFFFFu);
                } else {
                    EXPECT_EQ(word, 0x12345678u) << "the padding past the row is left alone";
                }
            }
            EXPECT_EQ(words, c.rows[j]) << "row " << j;
        }
    }
}

}  // namespace
