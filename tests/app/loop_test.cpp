// The frame loop's pacing over the tick and the program's start-up through the headless backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "app/flyover.h"
#include "app/frame_loop.h"
#include "display/headless.h"
#include "render/march.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// A clock that returns a script of ticks, then keeps returning its last value; Escape goes
// down at the given QuitRequested call.
struct Script {
    std::vector<std::uint32_t> ticks;
    std::uint32_t escapeAtPoll = 0xFFFFFFFFu;
};

struct Recorder {
    std::vector<std::int32_t> elapsed;
    std::vector<std::size_t> presentedBefore;  // presentations made when each render began
    std::uint32_t extraMsPerFrame = 0;         // how long each render takes on the clock
    std::uint32_t clockOffset = 0;
};

Recorder* recorder = nullptr;

void Record(void*, std::int32_t elapsedMs) {
    recorder->elapsed.push_back(elapsedMs);
    recorder->presentedBefore.push_back(Headless().presented.size());
    recorder->clockOffset += recorder->extraMsPerFrame;
}

Recorder RunLoop(const Script& script, std::uint32_t extraMsPerFrame = 0) {
    ResetHeadless();
    HeadlessDisplay& d = Headless();
    d.width = 1;
    d.height = 1;
    static Recorder rec;
    rec = Recorder{};
    rec.extraMsPerFrame = extraMsPerFrame;
    recorder = &rec;
    d.tick = [script]() {
        const std::uint32_t call = Headless().tickCalls - 1;
        const std::uint32_t base =
            call < script.ticks.size() ? script.ticks[call] : script.ticks.back();
        return base + recorder->clockOffset;
    };
    d.escape = [script]() { return Headless().escapeCalls > script.escapeAtPoll; };
    const std::uint32_t framebuffer[1] = {0};
    RunFrameLoop(framebuffer, Record, nullptr);
    return rec;
}

TEST(FrameLoop, FrameNeedsMoreThan20Ms) {
    // Start tick 1000; then 1020 (20 ms: no frame), 1021 (frame), 1041 (no), 1042 (frame).
    const Recorder r = RunLoop({{1000, 1020, 1021, 1041, 1042}, 5});
    EXPECT_EQ(r.elapsed, (std::vector<std::int32_t>{21, 42}));
    EXPECT_EQ(Headless().presented.size(), 2u);
}

TEST(FrameLoop, QuitRequestedAtStartEndsBeforeAnyFrame) {
    const Recorder r = RunLoop({{0, 100, 200}, 0});
    EXPECT_TRUE(r.elapsed.empty());
    EXPECT_TRUE(Headless().presented.empty());
    EXPECT_EQ(Headless().tickCalls, 1u);  // only the start tick
}

TEST(FrameLoop, SlowFrameIsFollowedAtOnceAndTimeIsNotMadeUp) {
    // Each render takes 50 ms on the clock; the pass after it frames immediately.
    const Recorder r = RunLoop({{0, 21, 21, 21}, 3}, 50);
    EXPECT_EQ(r.elapsed, (std::vector<std::int32_t>{21, 71, 121}));
}

TEST(FrameLoop, PacingHoldsAcrossTheTickWrap) {
    const std::uint32_t start = 0xFFFFFFF0u;
    const Recorder r =
        RunLoop({{start, start + 15, start + 21, start + 41, start + 42, start + 63}, 6});
    EXPECT_EQ(r.elapsed, (std::vector<std::int32_t>{21, 42, 63}));
}

TEST(FrameLoop, TickSteppingBackMakesNoFrame) {
    // 1025 is 5 ms before the frame at 1030: a difference of -5, not 2^32 - 5.
    const Recorder r = RunLoop({{1000, 1030, 1025, 1050, 1051}, 5});
    EXPECT_EQ(r.elapsed, (std::vector<std::int32_t>{30, 51}));
}

TEST(FrameLoop, ElapsedPassesTwoToThe31) {
    const std::uint32_t far = 0x7FFFFFF0u;  // 16 ms below 2^31
    const Recorder r = RunLoop({{0, far, far + 21, far + 42}, 4});
    EXPECT_EQ(r.elapsed, (std::vector<std::int32_t>{0x7FFFFFF0, INT32_MIN + 5, INT32_MIN + 26}));
}

TEST(FrameLoop, EachFramePresentsThePreviousImage) {
    const Recorder r = RunLoop({{0, 21, 42, 63}, 4});
    ASSERT_EQ(r.elapsed.size(), 3u);
    // Presentation i comes right before render i, so the last render is never presented.
    EXPECT_EQ(r.presentedBefore, (std::vector<std::size_t>{1, 2, 3}));
    EXPECT_EQ(Headless().presented.size(), 3u);
}

// The screensavers' loop: its sleep moves the clock to the tick it is asked to wait for.
std::uint32_t sleepingClock = 0;
std::vector<std::uint32_t> sleptUntil;

TEST(FrameLoop, SleepingLoopWaitsForTheFirstTickPast20MsEachTime) {
    ResetHeadless();
    HeadlessDisplay& d = Headless();
    d.width = 1;
    d.height = 1;
    sleepingClock = 1000;
    sleptUntil.clear();
    static Recorder rec;
    rec = Recorder{};
    recorder = &rec;
    d.tick = [] { return sleepingClock; };
    d.escape = [] { return Headless().escapeCalls > 3; };
    const std::uint32_t framebuffer[1] = {0};
    d.sleep = [](std::uint32_t tick) {
        sleptUntil.push_back(tick);
        sleepingClock = tick;
    };
    RunSleepingFrameLoop(framebuffer, Record, nullptr);
    // Start 1000: no frame yet, so it sleeps to 1021; frames at 1021 and 1042, each followed by a
    // sleep to the next due tick; Escape at the fourth pass.
    EXPECT_EQ(sleptUntil, (std::vector<std::uint32_t>{1021, 1042, 1063}));
    EXPECT_EQ(rec.elapsed, (std::vector<std::int32_t>{21, 42}));
}

// The whole program on the headless display, in an empty working directory.
class Program : public InEmptyDirectory {
protected:
    void SetUp() override {
        InEmptyDirectory::SetUp();
        ResetHeadless();
    }
};

TEST_F(Program, EscapeAtStartStillOpensTheWindowAndCreatesTheFile) {
    Headless().escape = [] { return true; };
    EXPECT_EQ(RunFlyover(), 0);
    EXPECT_TRUE(Headless().opened);
    EXPECT_EQ(Headless().x, 0);
    EXPECT_EQ(Headless().y, 0);
    EXPECT_EQ(Headless().width, 256);
    EXPECT_EQ(Headless().height, 256);
    EXPECT_TRUE(Headless().presented.empty());
    EXPECT_EQ(fs::file_size("pic.raw"), 0u);
}

TEST_F(Program, FirstPresentationIsBlackThenTheFlightIsShown) {
    // The default headless clock moves 1 ms per read; stop after three presentations.
    Headless().escape = [] { return Headless().presented.size() >= 3; };
    EXPECT_EQ(RunFlyover(), 0);
    const auto& shown = Headless().presented;
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_TRUE(
        std::all_of(shown[0].begin(), shown[0].end(), [](std::uint32_t w) { return w == 0; }));
    // Without a detail image every cell is 255: the ground is white under the violet-blue sky.
    for (std::size_t i = 1; i < shown.size(); ++i) {
        EXPECT_TRUE(std::all_of(shown[i].begin(), shown[i].end(), [](std::uint32_t w) {
            return w == kSkyWord || w == GroundWord(255);
        }));
        EXPECT_NE(std::count(shown[i].begin(), shown[i].end(), GroundWord(255)), 0);
    }
}

}  // namespace
