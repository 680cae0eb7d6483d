// The terms of a camera step, shared by the automatic flight and the steered one, each with the
// steering's lift as an added term whose neutral value, 0, leaves the automatic flight's value
// exactly as it is (every value it is added to is a nonzero double).
#pragma once

#include <bit>
#include <cstdint>

#include "render/camera.h"
#include "render/trig.h"

namespace camera_terms {

inline const float kForwardStep = std::bit_cast<float>(0x3F666667u);  // one above nearest 0.9
inline const float kBobStep = std::bit_cast<float>(0x3CA3D70Au);      // 0.02
inline const float kRateYZ = std::bit_cast<float>(0x3AA137F4u);       // 0.00123
inline const float kRateXY = std::bit_cast<float>(0x3A0D8EC9u);       // 0.00054
inline const float kRateXZ = std::bit_cast<float>(0x3A79096Cu);       // 0.00095
inline const float kSwing = std::bit_cast<float>(0x3EC90FDBu);        // pi/8
inline const float kCentre = std::bit_cast<float>(0x3F490FDBu);       // pi/4
inline constexpr double kHalf = 0.5;

inline float NextBobPhase(float bobPhase) {
    return static_cast<float>(static_cast<double>(bobPhase) + kBobStep);
}

// The height made from the bob's sine `sine`, `lift` levels higher, before it is rounded.
constexpr double HeightForSine(double sine, double lift) {
    return (sine + 1.0) * 2048.0 - 128.0 + 512.0 + lift;
}

// The automatic flight's highest point: the height at the top of the bob.
inline constexpr double kBobTop = HeightForSine(1.0, 0.0);

// The height made from the bob phase, `lift` levels higher, before it is rounded.
inline double LiftedHeight(float bobPhase, double lift) {
    return HeightForSine(static_cast<double>(SinF(bobPhase)), lift);
}

// The height made from the bob phase, `lift` levels higher, rounded once.
inline float HeightOf(float bobPhase, double lift) {
    return static_cast<float>(LiftedHeight(bobPhase, lift));
}

// The view angle swinging at `rate` at `time`, `lift` radians further, rounded once.
inline float Angle(double time, float rate, double lift) {
    const float a = static_cast<float>(time * rate * kHalf);
    return static_cast<float>(static_cast<double>(CosF(a)) * kSwing + kCentre + lift);
}

// The three view angles for `elapsedMs`, the first `lift` radians further: the first angle is
// formed from the exact millisecond count, the other two from its single.
inline ViewAngles AnglesAt(std::int32_t elapsedMs, double lift) {
    const float t = static_cast<float>(elapsedMs);
    return {Angle(elapsedMs, kRateYZ, lift), Angle(t, kRateXY, 0.0), Angle(t, kRateXZ, 0.0)};
}

}  // namespace camera_terms
