// The steered camera's step. Every stored value is a single or a
// whole number; each expression between two stores is evaluated in double and rounded once where
// it is stored, as in the automatic flight.
#include "render/steer.h"

#include <algorithm>
#include <cmath>

#include "render/camera_terms.h"
#include "render/trig.h"

namespace {

// One angle unit in radians, 2 pi / kAngleUnits, as a double; the angles made from it are rounded
// once to single.
constexpr double kAngleUnit = 6.283185307179586476925286766559 / kAngleUnits;

inline float AngleOfUnits(std::int32_t units) {
    return static_cast<float>(units * kAngleUnit);
}

// `position` moved by `-step`, or left where it is when that would take it past kMaxReach.
inline float Moved(float position, double step) {
    const float moved = static_cast<float>(static_cast<double>(position) - step);
    return std::fabs(moved) <= kMaxReach ? moved : position;
}

// The heading `units` further, kept in [-kAngleUnits/2, kAngleUnits/2).
inline std::int32_t Turned(std::int32_t heading, std::int32_t units) {
    const std::int32_t half = kAngleUnits / 2;
    return (heading + units + half + kAngleUnits) % kAngleUnits - half;
}

}  // namespace

bool ControlsInRange(const Controls& controls) {
    return std::abs(controls.turn) <= kMaxTurn && std::abs(controls.climb) <= kMaxClimb &&
           std::abs(controls.look) <= kMaxLook && controls.speed <= kMaxSpeed;
}

bool ControlsNeutral(const Controls& controls) {
    return controls.turn == 0 && controls.climb == 0 && controls.look == 0 &&
           controls.speed == kNeutralSpeed;
}

ViewAngles AdvanceSteeredCamera(CameraState& camera, SteerState& steer, const Controls& controls,
                                std::int32_t elapsedMs) {
    // The picture shows the table's columns mirrored, so a heading that grows turns the view to the
    // left there, and a first angle that grows lowers it.
    steer.heading = Turned(steer.heading, -controls.turn);
    steer.pitch = std::clamp(steer.pitch + controls.look, kMinPitch, kMaxPitch);
    steer.altitude =
        std::clamp(steer.altitude + controls.climb * kClimbLevels, kMinAltitude, kMaxAltitude);

    // Along the heading at the controls' speed: at heading 0 and the automatic pace the step is
    // the forward step times exactly 1 along the rows and exactly 0 across them. Each product is
    // exact in double (24 + 5 + 24 significant bits), so only the move is rounded.
    const float heading = AngleOfUnits(steer.heading);
    const double step = static_cast<double>(camera_terms::kForwardStep) *
                        (static_cast<double>(controls.speed) / kNeutralSpeed);
    camera.columnPos = Moved(camera.columnPos, step * SinF(heading));
    camera.rowPos = Moved(camera.rowPos, step * CosF(heading));
    // The automatic flight never passes the ceiling, so for it the limit is no change at all.
    camera.height = static_cast<float>(
        std::min(camera_terms::LiftedHeight(camera.bobPhase, steer.altitude), kCeiling));
    camera.bobPhase = camera_terms::NextBobPhase(camera.bobPhase);

    ViewAngles angles = camera_terms::AnglesAt(elapsedMs, AngleOfUnits(-steer.pitch));
    angles.turn = heading;
    return angles;
}
