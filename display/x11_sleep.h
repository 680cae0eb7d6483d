// The sleep between frames of both X11 backends.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>

// Sends what is buffered for `display`, then waits until ReadTick() reaches `tick`, an event
// arrives on the connection, `wakeFd` (when 0 or more) is readable or a signal is caught; not at
// all while events already read wait in the queue.
void SleepUntilX11Input(Display* display, std::uint32_t tick, int wakeFd);
