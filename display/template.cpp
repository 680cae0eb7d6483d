// The backend to copy for a new platform: display/display.h's six calls, each with the least
// body that keeps its contract where there is no display (the programs start, say so, and end
// with code 1). It is built and run with the tests so that it keeps up with the contract; no
// program links it.
//
// Porting: copy this file to display/NAME.cpp, give it its library in display/CMakeLists.txt
// (the platform's system libraries as PUBLIC links, under a platform test as the others are),
// and link that library into the platform's programs in app/CMakeLists.txt, their entry in app/
// (app/main.cpp is a plain main()).
// Platform: as it stands, standard C++20 only; a port calls the platform's own interfaces.
// Dependencies: only the platform's system libraries and the C++ standard library; nothing of
// app/, render/ or terrain/ (those call in here, never the other way).
// Limits a port must keep:
// - the framebuffer is width x height 32-bit words 0x00RRGGBB, bottom row first, and is shown
//   pixel for pixel: no filtering, no colour conversion, no blending, as every frame is exact;
// - every call comes from the thread that called OpenDisplay, and none but SleepUntilTick may
//   block: the loop asks QuitRequested on every pass;
// - the tick never goes back and wraps modulo 2^32; the loop takes differences, never ratios;
// - messages go to standard error in one line that starts with the program's name.
// To fill in:
// - OpenDisplay: the window, outer rectangle width x height at (x, y); false, with the reason,
//   when the platform has no display.
// - PresentFrame: the framebuffer into the window, turned top row first where the platform wants.
// - QuitRequested: Escape down now (wherever the focus is, where the platform shows that), and
//   from the window's close on.
// - SteerKeysDown: the steering keys held while the program's window has the keyboard focus, and
//   the window titled as steered from the first call on.
// - ReadTick: a monotonic millisecond count.
// - SleepUntilTick: the wait until a tick, ending early on the window's events.
// A platform that also hosts a screensaver adds ChooseSaverTarget in a header of its own
// (display/x11_saver.h, display/win32_saver.h).
#include <chrono>
#include <cstdio>
#include <thread>

#include "display/display.h"

bool OpenDisplay(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    (void)x;
    (void)y;
    (void)width;
    (void)height;
    std::fputs("flyover: this platform has no display\n", stderr);
    return false;
}

void PresentFrame(const std::uint32_t* framebuffer) {
    (void)framebuffer;
}

bool QuitRequested() {
    // With no window there is nothing to fly in: as if it had been closed.
    return true;
}

std::uint32_t SteerKeysDown() {
    // No window, so no keys to steer by.
    return 0;
}

std::uint32_t ReadTick() {
    const auto sinceOrigin = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceOrigin).count());
}

void SleepUntilTick(std::uint32_t tick) {
    const auto remaining = static_cast<std::int32_t>(tick - ReadTick());
    if (remaining > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(remaining));
    }
}
