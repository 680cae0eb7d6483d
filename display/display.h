// The platform contract of the program: one window, presentation, the Escape key and a tick.
// Each build links exactly one backend that defines these functions.
#pragma once

#include <cstdint>

// Creates the visible window, outer rectangle width x height at screen position (x, y), and
// prepares presentation. Returns false, having said why on standard error, only when the
// platform has no display it can show the frames or read the keyboard on.
bool OpenDisplay(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);

// Copies the whole framebuffer (width * height words, bottom row first) to the window.
void PresentFrame(const std::uint32_t* framebuffer);

// True once the user asked to end: while the Escape key is down at the moment of the call,
// wherever the keyboard focus is, and from the moment the window was closed (through a window
// manager, or by the display going away) on.
bool QuitRequested();

// Milliseconds from an arbitrary origin, only moving forward, wrapping modulo 2^32.
std::uint32_t ReadTick();
