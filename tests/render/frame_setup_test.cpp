// Exact checks of what every frame sets up before the march: the three view angles, the plane
// rotation, the view-ray table and the march origin, bit for bit. The expected bits were worked
// out independently of this code, from the defining arithmetic (300-bit trigonometry, each stored
// value rounded to single), not taken from a run of it.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "render/camera.h"
#include "render/frame.h"
#include "render/render_frame.h"
#include "render/view_rays.h"
#include "tests/support/float_bits.h"

namespace {

TEST(FrameSetup, AdvanceCameraAnglesAtSeveralTimes) {
    struct Case {
        std::int32_t elapsedMs;
        std::uint32_t yz, xy, xz;
    };
    const Case cases[] = {
        {21, 0x3F96CAD2u, 0x3F96CBAFu, 0x3F96CB40u},
        {1234567, 0x3F7ECFC2u, 0x3F942D5Au, 0x3F17C8F2u},
        // Above 2^24 the time rounds in single (to 16777300); yz follows the exact count.
        {16777301, 0x3F7B04C2u, 0x3F94761Fu, 0x3F12FB1Fu},
        {-5000, 0x3EC981F1u, 0x3F5F1433u, 0x3F00A6D2u},
        {2147483621, 0x3F17F3B9u, 0x3F24DC6Du, 0x3F4CA73Fu},
    };
    for (const Case& c : cases) {
        CameraState camera;
        const ViewAngles angles = AdvanceCamera(camera, c.elapsedMs);
        EXPECT_EQ(Bits(angles.yz), c.yz) << c.elapsedMs;
        EXPECT_EQ(Bits(angles.xy), c.xy) << c.elapsedMs;
        EXPECT_EQ(Bits(angles.xz), c.xz) << c.elapsedMs;
    }
}

TEST(FrameSetup, RotatePlaneRoundsTheProductWithTheSecondValue) {
    struct Case {
        std::uint32_t first, second, angle;
        std::uint32_t turnedFirst, turnedSecond;
    };
    const Case cases[] = {
        // Without the rounding of s * b the first result would differ.
        {0xC279420Cu, 0x422CC8BFu, 0x3F184AB1u, 0xC1DB36ADu, 0x428D6523u},
        // Without the rounding of c * b the second result would differ.
        {0xC169BEF3u, 0xC198AAECu, 0x3F5A2A57u, 0xC1BFDBC9u, 0xBFC87B02u},
        // A corner of the view rectangle turned by pi/4.
        {0x40CCCCCDu, 0xC24CCCCDu, 0x3F490FDBu, 0xC1FD6D55u, 0xC222EADBu},
    };
    for (const Case& c : cases) {
        float first = FromBits(c.first), second = FromBits(c.second);
        RotatePlane(first, second, FromBits(c.angle));
        EXPECT_EQ(Bits(first), c.turnedFirst) << std::hex << c.first << " " << c.second;
        EXPECT_EQ(Bits(second), c.turnedSecond) << std::hex << c.first << " " << c.second;
    }
}

TEST(FrameSetup, ViewRaysOnATurnedPose) {
    // The angles of elapsedMs -5000.
    std::vector<ViewRay> table(kFramePixels);
    BuildViewRays(table.data(), FromBits(0x3EC981F1u), FromBits(0x3F5F1433u), FromBits(0x3F00A6D2u),
                  kFrameWidth, kFrameHeight);
    struct Case {
        int index;
        std::uint32_t x, z, y;
        std::int16_t zRounded;
    };
    const Case cases[] = {
        {0, 0xC092049Eu, 0xC275E948u, 0x4100C421u, -61},
        {255, 0x408C66BBu, 0x40D51952u, 0x41332092u, 7},
        {256, 0xC0911D8Au, 0xC2766849u, 0x41002769u, -62},
        {229, 0x405E653Au, 0xBE937301u, 0x412DFE0Cu, 0},  // z just below 0, still sky
        {40000, 0x40055D0Cu, 0xC27EE6EEu, 0x40379F12u, -64},
        {65535, 0x413949E8u, 0xC1C7BFA4u, 0x3FB82AECu, -25},
    };
    for (const Case& c : cases) {
        const ViewRay& ray = table[c.index];
        EXPECT_EQ(Bits(ray.x), c.x) << c.index;
        EXPECT_EQ(Bits(ray.z), c.z) << c.index;
        EXPECT_EQ(Bits(ray.y), c.y) << c.index;
        EXPECT_EQ(ray.zRounded, c.zRounded) << c.index;
    }
}

TEST(FrameSetup, MarchOriginFromTheCamera) {
    struct Case {
        CameraState camera;  // columnPos, rowPos, height, bobPhase
        std::uint32_t t;
    };
    const Case cases[] = {
        {{3.25f, -1000.5f, 3001.75f, 0.0f}, 0x43AB9C00u},            // 343.21875
        {{-7.0f, -16777216.0f, 384.0f, 0.0f}, 0x41800000u},          // 16
        {{0.5f, -123.25f, 4480.0f, 0.0f}, 0x44040000u},              // 528
        {{0.0f, -9.75f, FromBits(0x452D747Bu), 0.0f}, 0x439D747Bu},  // the height at the bob's rest
    };
    for (const Case& c : cases) {
        const MarchOrigin origin = OriginOf(c.camera);
        EXPECT_EQ(Bits(origin.t), c.t) << c.camera.height;
        EXPECT_EQ(Bits(origin.columnPos), Bits(c.camera.columnPos)) << c.camera.height;
        EXPECT_EQ(Bits(origin.rowPos), Bits(c.camera.rowPos)) << c.camera.height;
    }
}

}  // namespace
