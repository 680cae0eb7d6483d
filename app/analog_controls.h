// The controls that analog input asks for: a stick's or a drag's deflection on each axis, added
// to what the keys ask for.
#pragma once

#include "render/steer.h"

// A deflection on each steering axis, from -1 to 1: turn (positive to the right), climb (positive
// up) and look (positive raises the view).
struct AnalogInput {
    double turn = 0.0;
    double climb = 0.0;
    double look = 0.0;
};

// A deflection of at most this much either way asks for nothing, so that a stick at rest, which
// seldom reads exactly 0, does not steer.
inline constexpr double kAnalogDeadZone = 0.125;

// The control of range -full..full for the deflection `axis`: 0 within the dead zone; beyond it,
// the share of the rest of the travel, times `full`, rounded up, so that the least deflection
// past the dead zone gives 1 and a full one gives `full`. Beyond -1..1 counts as -1 or 1, and a
// value that is not a number as 0.
int AnalogControl(double axis, int full);

// `keys` (ControlsFromKeys) with the analog input's turn, climb and look added, each kept in its
// range; the speed is the keys'.
Controls AddAnalogInput(const Controls& keys, const AnalogInput& analog);
