// The steering keys as the program's own X window receives them: pressed and released while it has
// the keyboard focus, all let go when it loses the focus.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>

struct SteerKeyWatch {
    std::uint32_t keyBits[256] = {};  // the SteerKey bits each keycode stands for
    bool held[256] = {};              // keycodes held, as the events taken so far tell
};

// Asks for key and focus events on `window`, makes the server's auto-repeat send no releases
// where it can, and maps the keycodes to the steering keys.
void StartSteerKeyWatch(Display* display, Window window, SteerKeyWatch& watch);

// Follows the steering keys from one event of the connection (a keyboard mapping change among
// them); other events are left alone.
void TakeSteerKeyEvent(Display* display, SteerKeyWatch& watch, const XEvent& event);

// The SteerKey mask of the keys held.
std::uint32_t SteerKeysHeld(const SteerKeyWatch& watch);
