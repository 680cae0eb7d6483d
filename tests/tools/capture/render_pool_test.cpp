// The render pool when the system gives fewer threads than asked: the frames that come out, in
// order and bit for bit those of one thread, down to none started at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "render/march.h"
#include "terrain/height_map.h"
#include "tools/capture/render_pool.h"

namespace {

using Words = std::vector<std::uint32_t>;

// Starts the first `startable` threads asked for and refuses the rest, counting the requests.
struct LimitedStarter {
    std::uint32_t startable;
    std::uint32_t asked = 0;

    static bool Start(void* self, std::thread& thread, void (*work)(void*), void* argument) {
        auto& starter = *static_cast<LimitedStarter*>(self);
        if (starter.asked++ >= starter.startable) {
            return false;
        }
        thread = std::thread(work, argument);
        return true;
    }
};

// Keeps the frames in the order they come, and stops the capture after `stopAfter` of them.
struct Collected {
    std::uint32_t stopAfter = UINT32_MAX;
    std::vector<std::uint32_t> numbers;
    Words words;

    static bool Take(void* self, std::uint32_t frame, const std::uint32_t* framebuffer) {
        auto& collected = *static_cast<Collected*>(self);
        collected.numbers.push_back(frame);
        collected.words.insert(collected.words.end(), framebuffer, framebuffer + kFramePixels);
        return collected.numbers.size() < collected.stopAfter;
    }
};

class RenderPoolTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static HeightMap map;
        // High, rough terrain: every frame differs, and rays stop within a few samples, which
        // keeps the reference march quick under an emulator.
        DetailImage detail;
        for (std::uint32_t k = 0; k < kMapCells; ++k) {
            detail.cells[k] = static_cast<std::uint8_t>(192 + ((k * 2654435761u) >> 26));
        }
        SynthesizeHeightMap(map, detail);
        run_.heightMap = &map;
        run_.march = MarchRaysReference;  // any march: the pool only orders their frames
        run_.startMs = 1000;
        run_.intervalMs = 37;
        run_.frames = 10;
    }
    static FrameSequence run_;
};

FrameSequence RenderPoolTest::run_{};

TEST_F(RenderPoolTest, ThreadsThatCannotStartLeaveTheFramesAsOneThreadDrawsThem) {
    Collected serial;
    ASSERT_TRUE(RenderFrames(run_, 1, Collected::Take, &serial));
    ASSERT_EQ(serial.numbers.size(), run_.frames);
    for (std::uint32_t f = 1; f < run_.frames; ++f) {  // a frame out of place would show
        ASSERT_FALSE(std::equal(serial.words.begin() + (f - 1) * kFramePixels,
                                serial.words.begin() + f * kFramePixels,
                                serial.words.begin() + f * kFramePixels));
    }
    for (const std::uint32_t startable : {0u, 1u, 3u, 8u}) {
        SCOPED_TRACE(std::to_string(startable) + " of 8 threads start");
        LimitedStarter starter{startable};
        Collected parallel;
        EXPECT_TRUE(RenderFramesStartingWith(run_, 8, Collected::Take, &parallel,
                                             {LimitedStarter::Start, &starter}));
        EXPECT_EQ(starter.asked, startable < 8 ? startable + 1 : 8);  // none asked after a refusal
        EXPECT_EQ(parallel.numbers, serial.numbers);
        EXPECT_TRUE(parallel.words == serial.words);
    }
}

TEST_F(RenderPoolTest, ASinkThatStopsEndsTheRunWithFewerThreads) {
    for (const std::uint32_t startable : {0u, 2u}) {
        SCOPED_TRACE(std::to_string(startable) + " of 4 threads start");
        LimitedStarter starter{startable};
        Collected stopped;
        stopped.stopAfter = 3;
        EXPECT_FALSE(RenderFramesStartingWith(run_, 4, Collected::Take, &stopped,
                                              {LimitedStarter::Start, &starter}));
        EXPECT_EQ(stopped.numbers, (std::vector<std::uint32_t>{1, 2, 3}));
    }
}

}  // namespace
