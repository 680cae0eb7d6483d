// The reliability tests' textured detail image and their check of a frame's words.
#include "tests/e2e/reliability/flight_checks.h"

#include <fstream>
#include <ios>

#include "render/march.h"
#include "terrain/detail_image.h"

// Builds a repeatable detail image from the cell index alone, writes such an image out as raw cell
// bytes, and checks frames word by word against the greys a map holds.
DetailImage TexturedDetail() {
    DetailImage detail;
    for (int i = 0; i < kMapCells; ++i) {
        // The unsigned product wraps modulo 2^32 and its top byte becomes the grey, so
        // neighbouring cells differ widely: cell 0 gives 0, cell 1 gives 0x9E, cell 2 gives 0x3C.
        detail.cells[i] =
            static_cast<std::uint8_t>((static_cast<std::uint32_t>(i) * 2654435761u) >> 24);
    }
    return detail;
}

void WriteDetailFile(const DetailImage& detail) {
    std::ofstream out(kDetailFileName, std::ios::binary);
    out.write(reinterpret_cast<const char*>(detail.cells), kMapCells);
}

::testing::AssertionResult OnlySkyAndMapGreys(const std::uint32_t* words, int count,
                                              const HeightMap& map) {
    // Marking the map's greys once makes each word's test a single lookup instead of a search
    // through the map.
    bool held[256] = {};
    for (std::uint8_t cell : map.cells) {
        held[cell] = true;
    }
    for (int i = 0; i < count; ++i) {
        const std::uint32_t w = words[i];
        const std::uint32_t g = w & 0xFFu;
        // The low byte alone would let wrong upper bits pass, so the whole word must equal the
        // ground word rebuilt from it. The mask keeps g within held's 256 entries.
        if (w != kSkyWord && (w != GroundWord(g) || !held[g])) {
            return ::testing::AssertionFailure()
                   << "word " << i << " is 0x" << std::hex << w << ", neither sky nor a grey "
                   << "of the map";
        }
    }
    return ::testing::AssertionSuccess();
}
