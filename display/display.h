// The platform contract of the programs: one window, presentation, the request to end, a tick,
// and a sleep until a tick. Each build links exactly one backend that defines all five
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

// Milliseconds from an arbitrary origin, only moving forward, wrapping modulo 2^32.
std::uint32_t ReadTick();

// Sleeps until ReadTick() reaches `tick` (not at all when it has: the difference taken modulo
// 2^32 as a signed count), or returns sooner when there may be something for QuitRequested to
// answer. The screensavers' loop sleeps through this between frames.
void SleepUntilTick(std::uint32_t tick);
