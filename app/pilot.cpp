// Keys to controls.
#include "app/pilot.h"

#include <algorithm>

#include "display/display.h"

Controls ControlsFromKeys(Pilot& pilot, std::uint32_t down) {
    const auto axis = [down](std::uint32_t minus, std::uint32_t plus, int full) {
        // Opposite keys held together cancel to 0.
        return static_cast<std::int8_t>(((down & plus) ? full : 0) - ((down & minus) ? full : 0));
    };
    // Keeps the bits that are down now but were not at the last frame, so a key held over many
    // frames changes the speed once.
    const std::uint32_t pressed = down & ~pilot.wasDown;
    int speed = pilot.speed;
    speed += (pressed & kKeyFaster) ? 1 : 0;
    speed -= (pressed & kKeySlower) ? 1 : 0;
    // Stepped as an int, so that slowing down at 0 gives -1 and is clamped, where eight unsigned
    // bits would wrap to 255.
    pilot.speed = static_cast<std::uint8_t>(std::clamp(speed, 0, kMaxSpeed));
    pilot.wasDown = down;
    Controls controls;
    controls.turn = axis(kKeyLeft, kKeyRight, kMaxTurn);
    controls.climb = axis(kKeyDive, kKeyClimb, kMaxClimb);
    controls.look = axis(kKeyLookDown, kKeyLookUp, kMaxLook);
    controls.speed = pilot.speed;
    return controls;
}
