// The camera's flight: forward motion, height bob and the three view angles.
#pragma once

#include <cstdint>

// Carried from frame to frame; the camera flies towards decreasing rows and never sideways.
struct CameraState {
    float columnPos = 0.0f;
    float rowPos = 0.0f;
    float height = 0.0f;  // set by the first AdvanceCamera before anything reads it
    float bobPhase = 0.0f;
};

// The frame's view angles, in radians: the three of the view rays' planes, and the steered
// flight's turn of the whole view about the vertical (0: none, as in the automatic flight).
struct ViewAngles {
    float yz;
    float xy;
    float xz;
    float turn = 0.0f;
};

// Moves `camera` one frame on (position and bob only), leaving the view angles aside.
void StepCamera(CameraState& camera);

// Leaves `camera` as `steps` calls of StepCamera would, in a few nanoseconds a step: the flight
// comes to a standstill after some tens of millions of steps, and any count past that is quick.
void SkipCamera(CameraState& camera, std::uint64_t steps);

// Moves `camera` one frame on and returns the view angles for `elapsedMs` since the loop began.
ViewAngles AdvanceCamera(CameraState& camera, std::int32_t elapsedMs);
