// The platform contract of the programs: one window, presentation, the request to end, the
// steering keys, a tick, and a sleep until a tick. Each build links exactly one backend that
// defines all six
// (display/template.cpp is the one to copy for a new platform). A screensaver's backend also
// takes, before OpenDisplay, ChooseSaverTarget from its own header (display/x11_saver.h,
// display/win32_saver.h); the folder of the program's own file is display/program_folder.h.
#pragma once

#include <cstdint>

// Creates the visible window, outer rectangle width x height at screen position (x, y), and
// prepares presentation. Returns false, having said why on standard error, only when the
// platform has no display it can show the frames or read the keyboard on.
bool OpenDisplay(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);

// Copies the whole framebuffer (width * height words, bottom row first) to the window.
void PresentFrame(const std::uint32_t* framebuffer);

// True once the user asked to end: while the Escape key is down at the moment of the call, and
// from the moment the window was closed (through a window manager, or by the display going away)
// on. Where the platform shows a program the keys typed into other windows (X11, Win32), Escape
// counts wherever the keyboard focus is; where it does not, only while the focus is where the
// program sees keys: the page's Escape while the page has the focus, and under XWayland while an
// X window has it. A screensaver's backend ends by the rules its own header gives instead.
bool QuitRequested();

// The steering keys, as bits of SteerKeysDown()'s mask.
enum SteerKey : std::uint32_t {
    kKeyLeft = 1u << 0,       // Left arrow, A
    kKeyRight = 1u << 1,      // Right arrow, D
    kKeyClimb = 1u << 2,      // Up arrow, W
    kKeyDive = 1u << 3,       // Down arrow, S
    kKeyLookUp = 1u << 4,     // Page Up, E
    kKeyLookDown = 1u << 5,   // Page Down, Q
    kKeyFaster = 1u << 6,     // + (either key that types it)
    kKeySlower = 1u << 7,     // -
    kKeyAutomatic = 1u << 8,  // Space: back to the automatic flight
};

// The steering keys held down at the moment of the call, while the program's own window has the
// keyboard focus; 0 while it has not, and always in backends that are not steered. Only a steered
// flight asks, and from its first call on the window's title says it is steered.
std::uint32_t SteerKeysDown();

// Milliseconds from an arbitrary origin, only moving forward, wrapping modulo 2^32.
std::uint32_t ReadTick();

// Sleeps until ReadTick() reaches `tick` (not at all when it has: the difference taken modulo
// 2^32 as a signed count), or returns sooner when there may be something for QuitRequested to
// answer. The screensavers' loop sleeps through this between frames.
void SleepUntilTick(std::uint32_t tick);
