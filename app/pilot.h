// The pilot at the keys: the controls that the steering keys held down ask for, frame by frame.
#pragma once

#include <cstdint>

#include "render/steer.h"

// What the keys have set so far: the keys down at the last frame and the speed.
struct Pilot {
    std::uint32_t wasDown = 0;
    std::uint8_t speed = kNeutralSpeed;
};

// The controls for a frame at which the steering keys `down` (a SteerKey mask, display/display.h)
// are held: full turn, climb and look while their keys are held, and the speed one eighth up or
// down at each new press of Faster or Slower, kept in range. Updates `pilot`.
Controls ControlsFromKeys(Pilot& pilot, std::uint32_t down);
