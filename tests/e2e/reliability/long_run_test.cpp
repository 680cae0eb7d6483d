// Long runs in fast-forward: the whole program on a scripted clock across the tick's wrap and
// elapsedMs passing 2^31, and the camera stepped tens of millions of frames to where it comes to
// rest. Every frame is checked like any other: sky and map greys only, fast march = reference
// march.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/flyover.h"
#include "display/headless.h"
#include "render/camera.h"
#include "render/frame.h"
#include "render/march.h"
#include "render/march_table.h"
#include "render/render_frame.h"
#include "terrain/height_map.h"
#include "tests/e2e/reliability/flight_checks.h"
#include "tests/support/scratch_dir.h"

namespace {

// The clock script of one run: the start tick, then one tick per frame.
std::vector<std::uint32_t> scriptTicks;

std::uint32_t ScriptedTick() {
    const std::size_t call = Headless().tickCalls - 1;
    return scriptTicks[std::min(call, scriptTicks.size() - 1)];
}

// Escape goes down once every scripted frame has begun.
bool ScriptDone() {
    return Headless().presentCalls + 1 >= scriptTicks.size();
}

struct ClockCase {
    const char* name;
    std::uint32_t startTick;
    std::uint32_t firstFrameMs;  // elapsedMs of frame 1; each later frame comes 21 ms on
};

class ScriptedRun : public ::testing::TestWithParam<ClockCase> {};

TEST_P(ScriptedRun, FramesMatchAFreshReplayWithTheReferenceMarch) {
    const ClockCase& c = GetParam();
    constexpr int kFrames = 12;
    std::vector<std::int32_t> elapsed;
    scriptTicks = {c.startTick};
    for (int k = 0; k < kFrames; ++k) {
        const std::uint32_t ms = c.firstFrameMs + 21u * static_cast<std::uint32_t>(k);
        elapsed.push_back(static_cast<std::int32_t>(ms));
        scriptTicks.push_back(c.startTick + ms);
    }

    ScratchDir dir(c.name);
    const DetailImage detail = TexturedDetail();
    WriteDetailFile(detail);
    ResetHeadless();
    Headless().tick = ScriptedTick;
    Headless().escape = ScriptDone;
    ASSERT_EQ(RunFlyover(), 0);
    const auto& shown = Headless().presented;
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(kFrames));

    // The replay: the same flight drawn frame by frame, every ray through the reference march.
    HeightMap map;
    SynthesizeHeightMap(map, detail);
    std::vector<ViewRay> rays(kFramePixels);
    RenderState replay(rays.data(), map, MarchRaysReference);
    std::vector<std::uint32_t> expected(kFramePixels);
    for (int k = 1; k < kFrames; ++k) {
        RenderFrame(replay, elapsed[k - 1], expected.data());
        ASSERT_TRUE(shown[k] == expected) << "frame " << k << ", elapsedMs " << elapsed[k - 1];
        ASSERT_TRUE(OnlySkyAndMapGreys(shown[k].data(), kFramePixels, map)) << "frame " << k;
        ASSERT_NE(shown[k], shown[k - 1]) << "frame " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Clock, ScriptedRun,
    ::testing::Values(
        // The start tick is 160 ms below 2^32: the tick wraps to 0 between frames 7 and 8.
        ClockCase{"TickWraps", 0xFFFFFF60u, 21},
        // elapsedMs reaches 2^31 - 1 exactly at frame 4 and turns negative at frame 5.
        ClockCase{"ElapsedPasses2To31", 1000u, 0x7FFFFFC0u + 21u},
        // Both at once: the tick wraps in the same frame in which elapsedMs turns negative.
        ClockCase{"BothAtOnce", 0x80000000u, 0x7FFFFFC0u + 21u}),
    [](const ::testing::TestParamInfo<ClockCase>& param) { return param.param.name; });

bool SameBits(const CameraState& a, const CameraState& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The camera after the forward step has rounded away (rowPos -2^24), and once no step changes
// anything any more; found once by stepping from the start, as the flight does.
struct FarStates {
    CameraState beforeRowRest;
    CameraState rowAtRest;
    std::uint64_t rowRestStep = 0;
    CameraState standstill;
    std::uint64_t lastChangingStep = 0;
};

const FarStates& Far() {
    static const FarStates far = [] {
        FarStates f;
        CameraState camera;
        for (std::uint64_t step = 1;; ++step) {
            const CameraState before = camera;
            StepCamera(camera);
            if (f.rowRestStep == 0 && camera.rowPos == -16777216.0f) {
                f.beforeRowRest = before;
                f.rowAtRest = camera;
                f.rowRestStep = step;
            }
            if (SameBits(before, camera)) {
                f.standstill = camera;
                f.lastChangingStep = step - 1;
                return f;
            }
        }
    }();
    return far;
}

TEST(FarFlight, RowPosComesToRestAtMinus2To24WhileTheBobGoesOn) {
    const FarStates& far = Far();
    // The last step that moves is exactly 1, as for every magnitude from 2^21 on.
    EXPECT_EQ(far.beforeRowRest.rowPos, -16777215.0f);
    EXPECT_GT(far.rowRestStep, 17000000u);
    CameraState camera = far.rowAtRest;
    int heightChanges = 0;
    for (int i = 0; i < 1000; ++i) {
        const CameraState before = camera;
        StepCamera(camera);
        ASSERT_EQ(camera.rowPos, -16777216.0f);
        ASSERT_GT(camera.bobPhase, before.bobPhase);
        heightChanges += camera.height != before.height;
    }
    EXPECT_GT(heightChanges, 900);
}

TEST(FarFlight, BobPhaseStopsAt2To19AndTheCameraStandsStill) {
    const FarStates& far = Far();
    EXPECT_GT(far.lastChangingStep, far.rowRestStep);  // the row comes to rest first
    const CameraState& camera = far.standstill;
    EXPECT_EQ(camera.rowPos, -16777216.0f);
    EXPECT_EQ(camera.bobPhase, 524288.0f);
    EXPECT_EQ(camera.columnPos, 0.0f);
    EXPECT_GE(camera.height, 384.0f);
    EXPECT_LE(camera.height, 4480.0f);
}

// Frames drawn at a far state for several elapsedMs, each from the same camera position: valid,
// the program's march equal to the reference march, and a different view for every time. The
// angles are cosines of the time, so -t shows what t shows, even at the ends of the 32-bit range.
TEST(FarFlight, FramesAtRestAreValidAndTheViewKeepsTurning) {
    HeightMap map;
    SynthesizeHeightMap(map, TexturedDetail());
    const std::int32_t times[] = {21, 1000000, 16777217, 0x7FFFFFFF};
    const std::int32_t mirrored[] = {-21, -1000000, -16777217, INT32_MIN};
    std::vector<ViewRay> rays(kFramePixels);
    std::vector<std::uint32_t> reference(kFramePixels);
    for (const CameraState* at : {&Far().rowAtRest, &Far().standstill}) {
        auto draw = [&](std::int32_t ms) {
            RenderState state(rays.data(), map, SelectMarch(), *at);
            std::vector<std::uint32_t> frame(kFramePixels);
            RenderFrame(state, ms, frame.data());
            EXPECT_EQ(state.camera.rowPos, -16777216.0f);
            MarchRaysReference(rays.data(), kFramePixels, map, OriginOf(state.camera),
                               reference.data(), nullptr);
            EXPECT_TRUE(frame == reference) << "elapsedMs " << ms;
            EXPECT_TRUE(OnlySkyAndMapGreys(frame.data(), kFramePixels, map)) << "elapsedMs " << ms;
            EXPECT_NE(std::count(frame.begin(), frame.end(), kSkyWord), kFramePixels);
            return frame;
        };
        std::vector<std::vector<std::uint32_t>> frames;
        for (std::size_t i = 0; i < std::size(times); ++i) {
            frames.push_back(draw(times[i]));
            EXPECT_TRUE(draw(mirrored[i]) == frames.back()) << mirrored[i];
        }
        for (std::size_t i = 0; i < frames.size(); ++i) {
            for (std::size_t j = i + 1; j < frames.size(); ++j) {
                EXPECT_NE(frames[i], frames[j]) << times[i] << " and " << times[j];
            }
        }
    }
}

// flyover-capture fast-forwarding with --skip to the far states draws what the flight draws there.
TEST(FarFlight, CaptureSkipReachesTheSameFarStates) {
#ifndef FLYOVER_CAPTURE_PATH
    GTEST_SKIP() << "flyover-capture is not built here";
#else
    ScratchDir dir("capture-skip");
    const DetailImage detail = TexturedDetail();
    WriteDetailFile(detail);
    HeightMap map;
    SynthesizeHeightMap(map, detail);
    struct Case {
        std::uint64_t skip;
        CameraState before;  // the camera after `skip` steps
    };
    const Case cases[] = {
        {Far().rowRestStep - 1, Far().beforeRowRest},
        {Far().lastChangingStep + 1, Far().standstill},
        {1000000000000u, Far().standstill},
    };
    std::vector<ViewRay> rays(kFramePixels);
    for (const Case& c : cases) {
        const std::string command = std::string(FLYOVER_CAPTURE_PATH) +
                                    " --detail pic.raw --jobs 1 --frames 2 --start 2147483000" +
                                    " --interval 500 --raw out.raw --skip " +
                                    std::to_string(c.skip);
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream in("out.raw", std::ios::binary);
        std::vector<std::uint32_t> captured(2 * kFramePixels);
        in.read(reinterpret_cast<char*>(captured.data()),
                static_cast<std::streamsize>(captured.size() * sizeof(std::uint32_t)));
        ASSERT_EQ(in.gcount(), static_cast<std::streamsize>(captured.size() * 4)) << c.skip;

        RenderState state(rays.data(), map, MarchRaysReference, c.before);
        std::vector<std::uint32_t> expected(kFramePixels);
        for (int frame = 0; frame < 2; ++frame) {
            // Frame 1 is drawn for 2147483500 ms, frame 2 for 500 ms later, past 2^31.
            const auto ms = static_cast<std::int32_t>(2147483000u + 500u * (frame + 1u));
            RenderFrame(state, ms, expected.data());
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(),
                                   captured.begin() + frame * kFramePixels))
                << "--skip " << c.skip << ", frame " << frame + 1;
        }
        EXPECT_EQ(state.camera.rowPos, -16777216.0f);
    }
#endif
}

}  // namespace
