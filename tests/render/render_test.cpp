// The renderer's parts: trigonometry, rotations, view rays, the camera, the FPU and one frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "render/camera.h"
#include "render/fpu.h"
#include "render/frame.h"
#include "render/march.h"
#include "render/render_frame.h"
#include "render/trig.h"
#include "render/view_rays.h"
#include "terrain/height_map.h"
#include "tests/support/float_bits.h"

namespace {

TEST(Trig, MatchesTheCorrectlyRoundedValues) {
    // Argument, cosine, sine: singles, from a 300-bit evaluation rounded to single.
    struct Case {
        std::uint32_t angle, cosine, sine;
    };
    const Case cases[] = {
        {0x00000000u, 0x3F800000u, 0x00000000u},
        {0x3CA3D70Au, 0x3F7FF2E5u, 0x3CA3D43Eu},
        {0x3F800000u, 0x3F0A5140u, 0x3F576AA4u},
        {0xBF800000u, 0x3F0A5140u, 0xBF576AA4u},
        {0x3F000000u, 0x3F60A940u, 0x3EF57744u},
        {0x3FC90FDBu, 0xB33BBD2Eu, 0x3F800000u},
        {0xBFC90FDBu, 0xB33BBD2Eu, 0xBF800000u},
        {0x40490FDBu, 0xBF800000u, 0xB3BBBD2Eu},
        {0x42C80000u, 0x3F5CC0EEu, 0xBF01A12Eu},
        {0x447A2000u, 0x3DC6DFFCu, 0x3F7ECA46u},
        {0x4640E6B6u, 0x3F35BE20u, 0xBF344B08u},
        {0x49000000u, 0x3F7C60CCu, 0x3E2BA40Fu},
        {0x49A12202u, 0xBF6B27CCu, 0xBECA5D77u},
        {0xC9712064u, 0x3F705780u, 0xBEB050DEu},
        {0x4A7FFFFEu, 0x3F29793Cu, 0x3F3FDF21u},
        {0x3F96CBE4u, 0x3EC3EF15u, 0x3F6C835Eu},
        // From 2^22 on, up to the largest single.
        {0x4A800000u, 0x3E62F4A2u, 0x3F79A214u},
        {0x4A800001u, 0xBE8BC65Du, 0x3F764698u},
        {0x4A800003u, 0xBF74FE86u, 0x3E94829Fu},
        {0x4B7FFFFFu, 0xBEA29962u, 0xBF72BF60u},
        {0x4B800000u, 0x3F2056B4u, 0xBF47917Cu},
        {0xCB7FFFFEu, 0xBF7830FEu, 0x3E7AFBBCu},
        {0x4C000001u, 0xBF192451u, 0x3F4D248Fu},
        {0x5AFE3B5Cu, 0xBF19215Au, 0x3F4D26C5u},
        {0x5F000000u, 0x3C41551Cu, 0x3F7FFB70u},
        {0x60123456u, 0x3F40029Fu, 0x3F295104u},
        {0x7F7FFFFFu, 0x3F5A5F96u, 0xBF0599B3u},
        {0xFF7FFFFFu, 0x3F5A5F96u, 0x3F0599B3u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Bits(CosF(FromBits(c.angle))), c.cosine) << std::hex << c.angle;
        EXPECT_EQ(Bits(SinF(FromBits(c.angle))), c.sine) << std::hex << c.angle;
    }
    for (std::uint32_t special : {0x7F800000u, 0xFF800000u, 0x7FC00000u}) {
        EXPECT_TRUE(std::isnan(CosF(FromBits(special))));
        EXPECT_TRUE(std::isnan(SinF(FromBits(special))));
    }
}

#ifdef __linux__
TEST(Trig, AgreesWithTheCLibraryAcrossTheFlightsRange) {
    // Every argument the flight forms lies within +-1.4e6; sample it densely near zero and
    // sparsely far out. The C library is an independent double evaluation.
    int mismatches = 0;
    for (float a = -1.4e6f; a < 1.4e6f;
         a = std::nextafter(a, 2e6f) + std::fabs(a) * 1e-4f + 1e-3f) {
        mismatches += Bits(CosF(a)) != Bits(static_cast<float>(std::cos(static_cast<double>(a))));
        mismatches += Bits(SinF(a)) != Bits(static_cast<float>(std::sin(static_cast<double>(a))));
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(Trig, AgreesWithTheCLibraryFarOut) {
    // Every exponent from 2^22 to the largest single, several significands each.
    int mismatches = 0;
    for (std::uint32_t bits = 0x4A800000u; bits < 0x7F800000u; bits += 0x00012345u) {
        for (float a : {FromBits(bits), -FromBits(bits)}) {
            mismatches +=
                Bits(CosF(a)) != Bits(static_cast<float>(std::cos(static_cast<double>(a))));
            mismatches +=
                Bits(SinF(a)) != Bits(static_cast<float>(std::sin(static_cast<double>(a))));
        }
    }
    EXPECT_EQ(mismatches, 0);
}
#endif

TEST(RotatePlane, AngleZeroLeavesBothValuesUnchanged) {
    for (float a : {1.0f, -6.4f, 51.2f, 1e-20f, 3.0e7f}) {
        for (float b : {64.0f, -0.1f, 7.0f}) {
            float first = a, second = b;
            RotatePlane(first, second, 0.0f);
            EXPECT_EQ(Bits(first), Bits(a));
            EXPECT_EQ(Bits(second), Bits(b));
        }
    }
}

TEST(RotatePlane, TurnsTheSecondAxisTowardsTheFirst) {
    const float angle = 0.5f;
    float first = 0.0f, second = 1.0f;
    RotatePlane(first, second, angle);
    EXPECT_EQ(Bits(first), Bits(SinF(angle)));
    EXPECT_EQ(Bits(second), Bits(CosF(angle)));
}

class ViewRays : public ::testing::Test {
protected:
    std::vector<ViewRay> table = std::vector<ViewRay>(kFramePixels);
};

TEST_F(ViewRays, AnglesZeroGiveTheAxisAlignedGrid) {
    BuildViewRays(table.data(), 0.0f, 0.0f, 0.0f, kFrameWidth, kFrameHeight);
    for (int r = 0; r < kFrameHeight; ++r) {
        for (int c = 0; c < kFrameWidth; ++c) {
            const ViewRay& ray = table[r * kFrameWidth + c];
            ASSERT_EQ(ray.y, 8.0f);
            ASSERT_EQ(Bits(ray.x), Bits(table[r * kFrameWidth].x)) << r << "," << c;
            ASSERT_EQ(Bits(ray.z), Bits(table[c].z)) << r << "," << c;
            ASSERT_EQ(ray.zRounded < 0, c <= 125) << r << "," << c;
        }
    }
    // Values to the precision given; the accumulated rounding belongs to the result.
    EXPECT_NEAR(table[0].x, -6.35f, 1e-4f);
    EXPECT_NEAR(table[255 * 256].x, 6.40f, 1e-4f);
    EXPECT_NEAR(table[0].z, -50.8f, 1e-3f);
    EXPECT_NEAR(table[255].z, 51.2f, 1e-3f);
    EXPECT_EQ(table[125].zRounded, -1);
    EXPECT_NEAR(table[125].z, -0.8f, 1e-3f);
    EXPECT_EQ(table[126].zRounded, 0);
    EXPECT_NEAR(table[126].z, -0.4f, 1e-3f);
}

TEST_F(ViewRays, ThreeEighthsTurnExample) {
    const float a = static_cast<float>(3.0 * 3.14159265358979323846 / 8.0);
    BuildViewRays(table.data(), a, a, a, kFrameWidth, kFrameHeight);
    struct Case {
        int index;
        float x, z, y;
        int zRounded;
    };
    const Case cases[] = {
        {0, -11.0f, 7.05f, 4.79f, 7},
        {255, -2.32f, -58.4f, 9.30f, -58},
        {256, -11.0f, 6.91f, 4.75f, 7},
        {65535, -0.46f, -94.5f, -2.48f, -95},
    };
    for (const Case& c : cases) {
        const ViewRay& ray = table[c.index];
        // Three significant digits, as the values are given.
        EXPECT_NEAR(ray.x, c.x, 0.05f) << c.index;
        EXPECT_NEAR(ray.z, c.z, 0.05f) << c.index;
        EXPECT_NEAR(ray.y, c.y, 0.005f) << c.index;
        EXPECT_EQ(ray.zRounded, c.zRounded) << c.index;
    }
    EXPECT_EQ(
        std::count_if(table.begin(), table.end(), [](const ViewRay& r) { return r.zRounded >= 0; }),
        826);
    // zRounded comes from the unrounded sum, which lay just above -55.5.
    const ViewRay& tie = table[30 * 256 + 227];
    EXPECT_EQ(tie.z, -55.5f);
    EXPECT_EQ(tie.zRounded, -55);
}

TEST_F(ViewRays, OtherFrameSizes) {
    // One entry: it lies on corner 1 + corner 2 - corner 0, here (6.4/8, 8, 0.2) for angles 0.
    BuildViewRays(table.data(), 0.0f, 0.0f, 0.0f, 1, 1);
    EXPECT_NEAR(table[0].x, 0.025f, 1e-6f);
    EXPECT_NEAR(table[0].z, 0.2f, 1e-6f);
    EXPECT_EQ(table[0].y, 8.0f);

    // W = 4, H = 2: the row step splits the width-based extent 1.6 into 2 (x 0.1 after scaling),
    // the column step the height-based extent 0.8 into 4.
    BuildViewRays(table.data(), 0.0f, 0.0f, 0.0f, 4, 2);
    EXPECT_NEAR(table[0].x, -0.1f + 0.1f, 1e-6f);
    EXPECT_NEAR(table[4].x, 0.1f, 1e-6f);
    EXPECT_NEAR(table[0].z, -0.4f + 0.2f, 1e-6f);
    EXPECT_NEAR(table[3].z, 0.4f, 1e-6f);
    EXPECT_EQ(Bits(table[7].z), Bits(table[3].z));
}

TEST(Camera, FirstFrame) {
    CameraState camera;
    const ViewAngles angles = AdvanceCamera(camera, 21);
    EXPECT_EQ(camera.height, 2048.0f - 128.0f + 512.0f);
    EXPECT_EQ(Bits(camera.rowPos), 0xBF666667u);
    EXPECT_EQ(Bits(camera.bobPhase), 0x3CA3D70Au);
    EXPECT_EQ(camera.columnPos, 0.0f);
    for (float a : {angles.yz, angles.xy, angles.xz}) {
        EXPECT_GE(a, 0.39269f);
        EXPECT_LE(a, 1.1781f);
    }
    // At elapsedMs 0 every cosine is 1: each angle is pi/8 + pi/4 in single.
    CameraState fresh;
    const ViewAngles start = AdvanceCamera(fresh, 0);
    const float top =
        static_cast<float>(static_cast<double>(FromBits(0x3EC90FDBu)) + FromBits(0x3F490FDBu));
    EXPECT_EQ(Bits(start.yz), Bits(top));
    EXPECT_EQ(Bits(start.xy), Bits(top));
    EXPECT_EQ(Bits(start.xz), Bits(top));
}

TEST(Camera, HeightFollowsTheSineBob) {
    struct Case {
        float bobPhase;
        float height;
    };
    const float halfPi = static_cast<float>(3.14159265358979323846 / 2);
    for (const Case& c : {Case{halfPi, 4480.0f}, Case{-halfPi, 384.0f}, Case{0.0f, 2432.0f}}) {
        CameraState camera;
        camera.bobPhase = c.bobPhase;
        StepCamera(camera);
        EXPECT_EQ(camera.height, c.height) << c.bobPhase;
    }
}

TEST(Camera, FarOutStepsFollowSingleRounding) {
    struct Case {
        float rowPos;
        float expectedStep;
    };
    const Case cases[] = {
        {-1048576.0f, 0.875f},  // 2^20
        {-4194304.0f, 1.0f},    // 2^22
        {-16777214.0f, 1.0f},   // just above 2^24: still moves
        {-16777216.0f, 0.0f},   // 2^24: stands still
    };
    for (const Case& c : cases) {
        CameraState camera;
        camera.rowPos = c.rowPos;
        StepCamera(camera);
        EXPECT_EQ(c.rowPos - camera.rowPos, c.expectedStep) << c.rowPos;
    }
    CameraState bob;
    bob.bobPhase = 524288.0f;  // 2^19: the bob stops
    StepCamera(bob);
    EXPECT_EQ(bob.bobPhase, 524288.0f);
}

// Each reference march this build has: the x87 one on x86, and the software one everywhere.
struct ReferenceMarch {
    const char* name;
    MarchRayFn ray;
    MarchFn rays;
};

class March : public ::testing::TestWithParam<ReferenceMarch> {
protected:
    void SetUp() override { SetExtendedPrecision(); }
    std::uint32_t Word(const ViewRay& ray, MarchOrigin origin) const {
        return GetParam().ray(ray, cells.data(), origin).word;
    }
    std::uint16_t Cell(const ViewRay& ray, MarchOrigin origin) const {
        return GetParam().ray(ray, cells.data(), origin).cell;
    }
    std::vector<std::uint8_t> cells = std::vector<std::uint8_t>(kMapCells, 0);
    static constexpr MarchOrigin kFirstFrame{272.0f, 0.0f, -0.90000004f};
};

const ReferenceMarch kReferenceMarches[] = {
#ifdef FLYOVER_X86
    {"x87", MarchRayReferenceX87, MarchRaysReferenceX87},
#endif
    {"soft", MarchRayReferenceSoft, MarchRaysReferenceSoft},
};
std::string MarchName(const ::testing::TestParamInfo<ReferenceMarch>& param) {
    return param.param.name;
}
INSTANTIATE_TEST_SUITE_P(References, March, ::testing::ValuesIn(kReferenceMarches), MarchName);

TEST_P(March, WorkedExampleHitsTheCellsGreyOnTheThirdSample) {
    ASSERT_EQ(Bits(kFirstFrame.rowPos), 0xBF666667u);
    cells[118 * 256 + 188] = 245;
    const ViewRay ray{1.0f, -4.0f, 2.0f, -4};
    EXPECT_EQ(Word(ray, kFirstFrame), 0x77F5F5F5u);
    EXPECT_EQ(Cell(ray, kFirstFrame), 118 * 256 + 188);
    // With the cell one higher it would hit on sample 2 already, at the same grey.
    cells[118 * 256 + 188] = 248;
    EXPECT_EQ(Word(ray, kFirstFrame), 0x77F8F8F8u);
    // Sample 1 reads row 119 and never hits, even at 255.
    cells[118 * 256 + 188] = 0;
    cells[119 * 256 + 188] = 255;
    EXPECT_EQ(Word(ray, kFirstFrame), 0x77000000u);
}

TEST_P(March, UniformMapsAndSky) {
    const ViewRay down{0.3f, -20.0f, -1.7f, -20};
    const ViewRay zeroRounded{0.3f, -0.4f, 1.0f, 0};
    const ViewRay up{0.3f, 20.0f, 1.0f, 20};
    EXPECT_EQ(Word(down, kFirstFrame), 0x77000000u);
    EXPECT_EQ(Word(zeroRounded, kFirstFrame), kSkyWord);
    EXPECT_EQ(Word(up, kFirstFrame), kSkyWord);
    EXPECT_EQ(Cell(zeroRounded, kFirstFrame), 0);
    EXPECT_EQ(Cell(up, kFirstFrame), 0);
    std::fill(cells.begin(), cells.end(), 255);
    EXPECT_EQ(Word(down, kFirstFrame), 0x77FFFFFFu);
    EXPECT_EQ(Word(zeroRounded, kFirstFrame), kSkyWord);
}

TEST_P(March, EntriesArePlacedMirrored) {
    const ViewRay rays[3] = {{0, 5.0f, 0, 5}, {0, -5.0f, 0, -5}, {0, -5.0f, 0, -5}};
    std::uint32_t framebuffer[3] = {1, 1, 1};
    static HeightMap map;
    std::fill(std::begin(map.cells), std::end(map.cells), 7);
    GetParam().rays(rays, 3, map, kFirstFrame, framebuffer, nullptr);
    EXPECT_EQ(framebuffer[2], kSkyWord);  // entry 0: the top-right pixel
    EXPECT_EQ(framebuffer[1], 0x77070707u);
    EXPECT_EQ(framebuffer[0], 0x77070707u);  // the last entry: the bottom-left pixel
    // The hit cells go where the words go: straight down from row -0.9, column 0 is row 255.
    std::uint16_t hitCells[3] = {1, 1, 1};
    GetParam().rays(rays, 3, map, kFirstFrame, framebuffer, hitCells);
    EXPECT_EQ(hitCells[2], 0);
    EXPECT_EQ(hitCells[1], 255 * 256);
    EXPECT_EQ(hitCells[0], 255 * 256);
}

TEST_P(March, CoordinatesWrapAtAnyMagnitude) {
    // A ray straight down along no axis samples (rowPos, columnPos) every time.
    const ViewRay straightDown{0.0f, -10.0f, 0.0f, -10};
    struct Case {
        float rowPos;
        float columnPos;
        int mapRow;
        int mapColumn;
    };
    const Case cases[] = {
        {-32769.0f, 0.0f, 255, 0},                                    // -2^15 - 1
        {-1.0f, -1.0f, 255, 255},        {-16777215.0f, 3.0f, 1, 3},  // low byte of -2^24 + 1 is 1
        {-16777216.0f, -257.0f, 0, 255}, {-0.5f, 0.5f, 0, 0},         // ties to even
        {-1.5f, 2.5f, 254, 2},
    };
    for (const Case& c : cases) {
        std::fill(cells.begin(), cells.end(), 0);
        cells[c.mapRow * 256 + c.mapColumn] = 200;
        const MarchOrigin origin{100.0f, c.columnPos, c.rowPos};
        EXPECT_EQ(Word(straightDown, origin), 0x77C8C8C8u) << c.rowPos << "," << c.columnPos;
        EXPECT_EQ(Cell(straightDown, origin), c.mapRow * 256 + c.mapColumn);
    }
}

#if defined(__i386__) || defined(__x86_64__)
TEST(Fpu, ExtendedPrecisionIsSetInTheControlWord) {
    SetExtendedPrecision();
    std::uint16_t controlWord = 0;
    __asm__ volatile("fnstcw %0" : "=m"(controlWord));
    EXPECT_EQ((controlWord >> 8) & 3, 3) << std::hex << controlWord;   // 64-bit significand
    EXPECT_EQ((controlWord >> 10) & 3, 0) << std::hex << controlWord;  // to nearest, ties to even
    EXPECT_EQ(controlWord & 0x3F, 0x3F) << std::hex << controlWord;    // every exception masked
}
#endif

TEST_P(March, FarRayNeedsTheFull64BitSignificand) {
    // Near rowPos -2^24 the fifth sample's row coordinate lies so close to a half-integer that it
    // rounds to row 23 with a 64-bit significand and to row 22 with a 53-bit one. Only the cell at
    // row 23, column 72 is above 0, so with 53 bits the ray would fall through to level 0.
    // The samples were worked out independently with 64-bit arithmetic, correctly rounded.
    const ViewRay ray{FromBits(0xC0F96589u), FromBits(0xC1F3B126u), FromBits(0x407A8E7Au), -30};
    const MarchOrigin origin{279.0f, 0.0f, FromBits(0xCB7FFFC5u)};  // rowPos -16777157
    cells[23 * 256 + 72] = 224;
    EXPECT_EQ(Word(ray, origin), 0x77E0E0E0u);
}

TEST(RenderFrame, WritesEveryWordWithSkyOrAGreyOfTheMap) {
    DetailImage detail;
    for (int i = 0; i < kMapCells; ++i) {
        detail.cells[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 24);
    }
    HeightMap map;
    SynthesizeHeightMap(map, detail);
    std::vector<ViewRay> rays(kFramePixels);
    RenderState state(rays.data(), map, MarchRaysReference);
    std::vector<std::uint32_t> framebuffer(kFramePixels, 0xDEADBEEFu);
    std::vector<bool> present(256, false);
    for (std::uint8_t c : map.cells) {
        present[c] = true;
    }
    for (int frame = 1; frame <= 3; ++frame) {
        RenderFrame(state, frame * 21, framebuffer.data());
        for (std::uint32_t w : framebuffer) {
            if (w != kSkyWord) {
                const std::uint32_t g = w & 0xFF;
                ASSERT_EQ(w, GroundWord(g)) << std::hex << w;
                ASSERT_TRUE(present[g]) << g;
            }
        }
    }
    EXPECT_EQ(std::count(framebuffer.begin(), framebuffer.end(), 0xDEADBEEFu), 0);
}

}  // namespace
