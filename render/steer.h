// The steered flight: what the pilot asks for in one frame, and the camera it moves beside the
// automatic flight's. With the controls neutral from the start, every frame is the automatic
// flight's, bit for bit: every steering term is then an added 0, a factor of 1 or no turn at all.
#pragma once

#include <cstdint>

#include "render/camera.h"
#include "render/camera_terms.h"

// The controls' ranges. Turning and looking are counted in kAngleUnits to a whole turn, climbing
// in 2 levels a unit, speed in eighths of the automatic flight's step.
inline constexpr int kMaxTurn = 8;       // heading units a frame, either way
inline constexpr int kMaxClimb = 8;      // altitude units a frame, either way
inline constexpr int kMaxLook = 8;       // pitch units a frame, either way
inline constexpr int kMaxSpeed = 32;     // four times the automatic pace
inline constexpr int kNeutralSpeed = 8;  // the automatic pace
inline constexpr int kAngleUnits = 4096;
inline constexpr int kClimbLevels = 2;  // levels a climb unit moves the camera by
// The steering's own reach: the view is raised by up to an eighth of a turn (pi/4) and lowered by
// up to a sixteenth (pi/8, to straight down at the automatic flight's steepest), and the camera
// flies from 120 levels below the automatic flight's height to 4,096 above it, but never higher
// than the automatic flight's own highest point, kCeiling: so it never comes down to the highest
// cell (384 - 120 > 255), and no steered frame marches from further up than an automatic one.
inline constexpr int kMaxPitch = kAngleUnits / 8;
inline constexpr int kMinPitch = -kAngleUnits / 16;
inline constexpr int kMinAltitude = -120;
inline constexpr int kMaxAltitude = 4096;
inline constexpr double kCeiling = camera_terms::kBobTop;
// How far the camera goes from the start on either map axis: where the automatic flight itself
// comes to a standstill, well inside the fast marches' range.
inline constexpr float kMaxReach = 16777216.0f;  // 2^24

// What the pilot asks for in one frame: turn (positive to the right, as the picture shows it),
// climb (positive up), look (positive raises the view) and speed.
struct Controls {
    std::int8_t turn = 0;
    std::int8_t climb = 0;
    std::int8_t look = 0;
    std::uint8_t speed = kNeutralSpeed;
};

// Whether every control of `controls` lies in its range.
bool ControlsInRange(const Controls& controls);

// Whether `controls` asks for nothing: no turn, climb or look at the automatic pace.
bool ControlsNeutral(const Controls& controls);

// What the steering has made of the flight so far, kept in whole units so that it never drifts:
// the heading (in [-kAngleUnits/2, kAngleUnits/2), positive to the left), the pitch (positive
// raises the view) and the altitude offset.
struct SteerState {
    std::int32_t heading = 0;
    std::int32_t pitch = 0;
    std::int32_t altitude = 0;
};

// The steered AdvanceCamera: applies `controls` (in range) to `steer`, then moves `camera` one
// frame along the heading at the controls' speed, with its height lifted by the altitude offset,
// and returns the view angles for `elapsedMs`, the pitch added to the first and the heading as the
// turn. Neutral controls from a fresh `steer` give AdvanceCamera's camera and angles exactly.
ViewAngles AdvanceSteeredCamera(CameraState& camera, SteerState& steer, const Controls& controls,
                                std::int32_t elapsedMs);
