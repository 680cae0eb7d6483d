// The steered camera: neutral controls give the automatic flight bit for bit, from the start and
// from far along it, and steering keeps the camera inside the reach it is limited to.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "render/camera.h"
#include "render/march.h"
#include "render/render_frame.h"
#include "render/steer.h"
#include "terrain/height_map.h"
#include "tests/harness/random.h"

namespace {

std::uint32_t Bits(float value) {
    return std::bit_cast<std::uint32_t>(value);
}

void ExpectSameCamera(const CameraState& a, const CameraState& b, int frame) {
    EXPECT_EQ(Bits(a.columnPos), Bits(b.columnPos)) << "frame " << frame;
    EXPECT_EQ(Bits(a.rowPos), Bits(b.rowPos)) << "frame " << frame;
    EXPECT_EQ(Bits(a.height), Bits(b.height)) << "frame " << frame;
    EXPECT_EQ(Bits(a.bobPhase), Bits(b.bobPhase)) << "frame " << frame;
}

struct World {
    std::unique_ptr<HeightMap> map = std::make_unique<HeightMap>();
    std::unique_ptr<ViewRay[]> rays = std::make_unique<ViewRay[]>(kFramePixels);
    std::vector<std::uint32_t> frame = std::vector<std::uint32_t>(kFramePixels);

    explicit World(std::uint64_t seed) {
        auto detail = std::make_unique<DetailImage>();
        Random{seed}.Fill(detail->cells, kMapCells);
        SynthesizeHeightMap(*map, *detail);
    }
};

TEST(SteeredCamera, NeutralControlsGiveTheAutomaticCameraAndAnglesExactly) {
    // Starting points along the automatic flight: its start, a bob or two in, where a single's
    // step along the rows has grown coarse, and where the camera has come to a standstill.
    const std::uint64_t starts[] = {0, 1, 314, 2000000, 19000000, 40000000};
    const std::int32_t times[] = {0, 21, 12345, 16777216, 2147483600, -2147483647 - 1, -21};
    for (std::uint64_t start : starts) {
        CameraState automatic;
        SkipCamera(automatic, start);
        CameraState steered = automatic;
        SteerState steer;
        for (int frame = 0; frame < 400; ++frame) {
            // The clock wraps at 32 bits, as the programs' elapsedMs does.
            const auto ms = static_cast<std::int32_t>(static_cast<std::uint32_t>(times[frame % 7]) +
                                                      static_cast<std::uint32_t>(frame * 21));
            const ViewAngles a = AdvanceCamera(automatic, ms);
            const ViewAngles s = AdvanceSteeredCamera(steered, steer, Controls{}, ms);
            ExpectSameCamera(automatic, steered, frame);
            ASSERT_EQ(Bits(a.yz), Bits(s.yz)) << start << " " << frame;
            ASSERT_EQ(Bits(a.xy), Bits(s.xy));
            ASSERT_EQ(Bits(a.xz), Bits(s.xz));
            ASSERT_EQ(Bits(s.turn), 0u);
        }
    }
}

TEST(SteeredCamera, NeutralFramesAreTheAutomaticFramesWithEveryWordTheSame) {
    World world(0xF17E);
    auto otherRays = std::make_unique<ViewRay[]>(kFramePixels);
    std::vector<std::uint32_t> steeredFrame(kFramePixels);
    RenderState automatic(world.rays.get(), *world.map, MarchRaysReference);
    RenderState steered(otherRays.get(), *world.map, MarchRaysReference);
    for (int frame = 1; frame <= 60; ++frame) {
        RenderFrame(automatic, frame * 21, world.frame.data());
        RenderSteeredFrame(steered, Controls{}, frame * 21, steeredFrame.data());
        ASSERT_EQ(world.frame, steeredFrame) << "frame " << frame;
        for (int k = 0; k < kFramePixels; k += 97) {
            ASSERT_EQ(Bits(world.rays[k].x), Bits(otherRays[k].x));
            ASSERT_EQ(Bits(world.rays[k].y), Bits(otherRays[k].y));
            ASSERT_EQ(Bits(world.rays[k].z), Bits(otherRays[k].z));
        }
    }
}

TEST(SteeredCamera, SteeringKeepsTheCameraWithinItsReach) {
    // A pilot who holds every control at random, at full speed for long stretches: a day of
    // frames compressed by starting far out on both axes.
    Random random{0xC0FFEE};
    CameraState camera;
    camera.columnPos = kMaxReach - 3.0f;
    camera.rowPos = -kMaxReach + 3.0f;
    SteerState steer;
    Controls controls;
    for (int frame = 0; frame < 200000; ++frame) {
        if (frame % 50 == 0) {
            controls.turn = static_cast<std::int8_t>(random.Below(2 * kMaxTurn + 1) - kMaxTurn);
            controls.climb = static_cast<std::int8_t>(random.Below(2 * kMaxClimb + 1) - kMaxClimb);
            controls.look = static_cast<std::int8_t>(random.Below(2 * kMaxLook + 1) - kMaxLook);
            controls.speed = static_cast<std::uint8_t>(
                random.Below(2) ? kMaxSpeed : random.Below(kMaxSpeed + 1));
        }
        ASSERT_TRUE(ControlsInRange(controls));
        const ViewAngles angles = AdvanceSteeredCamera(camera, steer, controls, frame * 21);
        ASSERT_LE(std::fabs(camera.columnPos), kMaxReach);
        ASSERT_LE(std::fabs(camera.rowPos), kMaxReach);
        ASSERT_GE(steer.heading, -kAngleUnits / 2);
        ASSERT_LT(steer.heading, kAngleUnits / 2);
        ASSERT_GE(steer.pitch, kMinPitch);
        ASSERT_LE(steer.pitch, kMaxPitch);
        ASSERT_GE(steer.altitude, kMinAltitude);
        ASSERT_LE(steer.altitude, kMaxAltitude);
        // Never down to the highest cell, and the march's origin far inside its range.
        ASSERT_GT(camera.height, 255.0f + 8.0f);
        ASSERT_LE(camera.height, kCeiling);
        ASSERT_LE(std::fabs(angles.turn), 3.1416f);
    }
}

TEST(SteeredCamera, ControlsOutsideTheirRangesAreTold) {
    struct Case {
        Controls controls;
        bool inRange;
    };
    const Case cases[] = {
        {{}, true},
        {{kMaxTurn, -kMaxClimb, kMaxLook, kMaxSpeed}, true},
        {{-kMaxTurn, kMaxClimb, -kMaxLook, 0}, true},
        {{kMaxTurn + 1, 0, 0, kNeutralSpeed}, false},
        {{0, -kMaxClimb - 1, 0, kNeutralSpeed}, false},
        {{0, 0, kMaxLook + 1, kNeutralSpeed}, false},
        {{0, 0, 0, kMaxSpeed + 1}, false},
        {{-128, 0, 0, kNeutralSpeed}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ControlsInRange(c.controls), c.inRange)
            << int{c.controls.turn} << " " << int{c.controls.climb} << " " << int{c.controls.look}
            << " " << int{c.controls.speed};
    }
    EXPECT_TRUE(ControlsNeutral(Controls{}));
    EXPECT_FALSE(ControlsNeutral(Controls{0, 0, 0, kNeutralSpeed + 1}));
}

}  // namespace
