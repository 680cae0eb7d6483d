// Analog deflections to controls.
#include "app/analog_controls.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Takes the size apart from the sign, so both directions scale alike and the sign is put back on
// the way out.
int AnalogControl(double axis, int full) {
    const double size = std::fabs(axis);
    if (!(size > kAnalogDeadZone)) {  // NaN as well
        return 0;
    }
    const double share = (std::min(size, 1.0) - kAnalogDeadZone) / (1.0 - kAnalogDeadZone);
    // With full 4, a deflection of 0.5 has the share 0.375 / 0.875, about 0.43, and 1.71 is
    // rounded up to 2. The clamp holds the result in 1..full whatever the rounding.
    const int control = std::clamp(static_cast<int>(std::ceil(share * full)), 1, full);
    return axis < 0 ? -control : control;
}

Controls AddAnalogInput(const Controls& keys, const AnalogInput& analog) {
    const auto add = [](std::int8_t key, double axis, int full) {
        // Key and stick both at full the same way would sum to twice full, so the sum is clamped
        // as an int before it is narrowed.
        return static_cast<std::int8_t>(std::clamp(key + AnalogControl(axis, full), -full, full));
    };
    Controls controls = keys;
    controls.turn = add(keys.turn, analog.turn, kMaxTurn);
    controls.climb = add(keys.climb, analog.climb, kMaxClimb);
    controls.look = add(keys.look, analog.look, kMaxLook);
    return controls;
}
