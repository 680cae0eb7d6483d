// The keys held frame by frame and the controls they ask for.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/pilot.h"
#include "display/display.h"

namespace {

// Plays frames of held-key bits through a pilot and checks the controls that come back. Turn,
// climb and look are expected to follow the keys of the last frame, while speed is expected to
// build up in the pilot from press to press. Each case therefore starts with a new pilot and plays
// its frames in order.
struct Expected {
    int turn, climb, look, speed;
};

struct KeyCase {
    const char* name;
    std::vector<std::uint32_t> frames;  // the keys held at each frame
    Expected last;                      // the controls at the last frame
};

TEST(Pilot, HeldKeysGiveFullControlsAndEachPressMovesTheSpeedOneEighth) {
    const std::uint32_t all =
        kKeyLeft | kKeyRight | kKeyClimb | kKeyDive | kKeyLookUp | kKeyLookDown;
    // The speed rows count from neutral, 8: faster held for three frames gives 9, as only the
    // first is a new press, and an empty frame between two presses makes it 10.
    const KeyCase cases[] = {
        {"nothing held", {0}, {0, 0, 0, kNeutralSpeed}},
        {"left", {kKeyLeft}, {-kMaxTurn, 0, 0, kNeutralSpeed}},
        {"right and climb", {kKeyRight | kKeyClimb}, {kMaxTurn, kMaxClimb, 0, kNeutralSpeed}},
        {"dive and look down",
         {kKeyDive | kKeyLookDown},
         {0, -kMaxClimb, -kMaxLook, kNeutralSpeed}},
        {"look up", {kKeyLookUp}, {0, 0, kMaxLook, kNeutralSpeed}},
        {"opposite keys cancel", {all}, {0, 0, 0, kNeutralSpeed}},
        {"faster held counts once", {kKeyFaster, kKeyFaster, kKeyFaster}, {0, 0, 0, 9}},
        {"faster pressed twice", {kKeyFaster, 0, kKeyFaster}, {0, 0, 0, 10}},
        {"slower pressed", {kKeySlower}, {0, 0, 0, 7}},
        {"faster and slower together", {kKeyFaster | kKeySlower}, {0, 0, 0, kNeutralSpeed}},
        {"a key released", {kKeyLeft | kKeyClimb, kKeyClimb}, {0, kMaxClimb, 0, kNeutralSpeed}},
    };
    for (const KeyCase& c : cases) {
        Pilot pilot;
        Controls controls;
        for (const std::uint32_t down : c.frames) {
            controls = ControlsFromKeys(pilot, down);
        }
        EXPECT_EQ(controls.turn, c.last.turn) << c.name;
        EXPECT_EQ(controls.climb, c.last.climb) << c.name;
        EXPECT_EQ(controls.look, c.last.look) << c.name;
        EXPECT_EQ(controls.speed, c.last.speed) << c.name;
        EXPECT_TRUE(ControlsInRange(controls)) << c.name;
    }
}

TEST(Pilot, SpeedStopsAtItsEnds) {
    for (const std::uint32_t key : {kKeyFaster, kKeySlower}) {
        Pilot pilot;
        Controls controls;
        // More presses than there are steps from neutral to either end, so the last ones push
        // against the limit.
        for (int press = 0; press < kMaxSpeed + 5; ++press) {
            ControlsFromKeys(pilot, key);
            // The frame with no keys makes the next one a new press; its controls also show that
            // the speed outlasts the release.
            controls = ControlsFromKeys(pilot, 0);
        }
        EXPECT_EQ(controls.speed, key == kKeyFaster ? kMaxSpeed : 0);
    }
}

}  // namespace
