// A stick's or a drag's deflection as controls, and those added to the keys'.
#include <gtest/gtest.h>

#include <limits>

#include "app/analog_controls.h"

namespace {

TEST(AnalogControls, DeadZoneThenEvenStepsUpToFull) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double axis;
        int control;
    } cases[] = {
        {0.0, 0},      {0.125, 0},    {-0.125, 0},  // a stick at rest
        {0.126, 1},    {-0.126, -1},                // the least past the dead zone
        {0.234375, 1}, {0.234376, 2},               // one eighth of the rest of the travel
        {0.5, 4},      {-0.5, -4},    {1.0, 8},
        {-1.0, -8},    {3.0, 8},      {-1e300, -8},  // beyond full deflection
        {nan, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AnalogControl(c.axis, kMaxTurn), c.control) << c.axis;
    }
}

TEST(AnalogControls, AddedToTheKeysWithinRangeAndTheSpeedKept) {
    Controls keys;
    keys.turn = kMaxTurn;
    keys.climb = -kMaxClimb;
    keys.speed = 12;
    const Controls sum = AddAnalogInput(keys, AnalogInput{1.0, 0.5, -1.0});
    EXPECT_EQ(sum.turn, kMaxTurn);  // held right and pushed right: still full
    EXPECT_EQ(sum.climb, -kMaxClimb + 4);
    EXPECT_EQ(sum.look, -kMaxLook);
    EXPECT_EQ(sum.speed, 12);
    EXPECT_TRUE(ControlsInRange(sum));
    EXPECT_TRUE(ControlsNeutral(AddAnalogInput(Controls{}, AnalogInput{0.1, -0.1, 0.0})));
}

}  // namespace
