// Every march of the table draws the reference march's words for steered frames across the whole
// of the steering's domain: the view at both pitch limits, the camera at the lowest and the
// highest altitude, headings all round the turn, positions out to the reach on both axes, the
// slowest and the fastest speed, and elapsedMs at both ends of its range. How many rays each fast
// march leaves to the reference march is printed for the worst scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "render/march_table.h"
#include "render/render_frame.h"
#include "render/steer.h"
#include "terrain/height_map.h"
#include "terrain/shipped_detail.h"

namespace {

struct Scene {
    float columnPos;
    float rowPos;
    float bobPhase;
    SteerState steer;
    Controls controls;
    std::int32_t elapsedMs;
};

// The extremes of each dimension, mixed so that every value of each meets several of the others,
// and the corners where all are at a limit at once.
std::vector<Scene> Scenes() {
    const std::int32_t pitches[] = {kMinPitch, 0, kMaxPitch};
    const std::int32_t altitudes[] = {kMinAltitude, 0, kMaxAltitude};
    const std::int32_t headings[] = {-kAngleUnits / 2, -kAngleUnits / 4 - 1, 0, 1,
                                     kAngleUnits / 8,  kAngleUnits / 2 - 1};
    const float positions[][2] = {{0.0f, 0.0f},
                                  {kMaxReach, -kMaxReach},
                                  {-kMaxReach, kMaxReach},
                                  {kMaxReach - 0.5f, 12345.5f},
                                  {-3.25f, -kMaxReach}};
    const std::uint8_t speeds[] = {0, kMaxSpeed, kNeutralSpeed};
    const std::int32_t times[] = {INT32_MIN, INT32_MAX, INT32_MAX - 20, INT32_MIN + 21, 0, 7777};
    const float bobs[] = {0.0f, 1.5707964f, 4.712389f, 524288.0f};
    std::vector<Scene> scenes;
    for (int i = 0; i < 30; ++i) {
        Scene s{};
        s.columnPos = positions[i % 5][0];
        s.rowPos = positions[i % 5][1];
        s.bobPhase = bobs[i / 2 % 4];
        s.steer = {headings[i % 6], pitches[i % 3], altitudes[i / 3 % 3]};
        s.controls.speed = speeds[i / 9 % 3];
        s.elapsedMs = times[i / 5 % 6];
        scenes.push_back(s);
    }
    // The lowest camera looking down and the highest looking up, far out at the fastest speed.
    for (const std::int32_t pitch : {kMinPitch, kMaxPitch}) {
        for (const std::int32_t altitude : {kMinAltitude, kMaxAltitude}) {
            for (const std::int32_t time : {INT32_MIN, INT32_MAX}) {
                Scene s{};
                s.columnPos = -kMaxReach;
                s.rowPos = kMaxReach;
                s.bobPhase = 4.712389f;  // the bob's lowest
                s.steer = {kAngleUnits / 2 - 1, pitch, altitude};
                s.controls.speed = kMaxSpeed;
                s.elapsedMs = time;
                scenes.push_back(s);
            }
        }
    }
    return scenes;
}

// The detail images: the shipped terrain, and all ones, whose low relief makes the longest
// marches.
DetailImage Terrain(int which) {
    DetailImage image;
    if (which == 0) {
        MakeShippedDetail(image);
    } else {
        std::fill(image.cells, image.cells + kMapCells, std::uint8_t{1});
    }
    return image;
}

TEST(SteeredExactness, EveryMarchDrawsTheReferenceWordsOverTheWholeDomain) {
    static HeightMap map;
    std::vector<ViewRay> rays(kFramePixels);
    std::vector<std::uint32_t> reference(kFramePixels);
    std::vector<std::uint32_t> frame(kFramePixels);
    const std::vector<Scene> scenes = Scenes();
    std::vector<MarchEntry> marches;
    for (const MarchEntry& entry : Marches()) {
        if (entry.runsHere() && entry.march != MarchRaysReference) {
            marches.push_back(entry);
        }
    }
    for (int terrain = 0; terrain < 2; ++terrain) {
        SynthesizeHeightMap(map, Terrain(terrain));
        std::vector<std::int32_t> worst(marches.size());
        std::vector<std::size_t> worstScene(marches.size());
        std::size_t withGround = 0;
        for (std::size_t i = 0; i < scenes.size(); ++i) {
            const Scene& s = scenes[i];
            CameraState camera;
            camera.columnPos = s.columnPos;
            camera.rowPos = s.rowPos;
            camera.bobPhase = s.bobPhase;
            SteerState steer = s.steer;
            const ViewAngles angles = AdvanceSteeredCamera(camera, steer, s.controls, s.elapsedMs);
            RenderState state(rays.data(), map, MarchRaysReference, camera);
            DrawFrameAt(state, angles, reference.data());
            withGround +=
                std::count(reference.begin(), reference.end(), kSkyWord) < kFramePixels / 2;
            for (std::size_t m = 0; m < marches.size(); ++m) {
                state.march = marches[m].march;
                const std::int32_t remarched = DrawFrameAt(state, angles, frame.data());
                if (remarched > worst[m]) {
                    worst[m] = remarched;
                    worstScene[m] = i;
                }
                ASSERT_TRUE(frame == reference)
                    << marches[m].name << ", terrain " << terrain << ", scene " << i;
            }
        }
        // Most scenes look at the ground for at least half the frame.
        EXPECT_GT(withGround, scenes.size() / 2);
        for (std::size_t m = 0; m < marches.size(); ++m) {
            if (marches[m].kind != MarchKind::kFast) {
                continue;
            }
            std::printf("%-9s terrain %d: at most %d of %d rays remarched (scene %zu)\n",
                        marches[m].name, terrain, worst[m], kFramePixels, worstScene[m]);
        }
    }
}

}  // namespace
