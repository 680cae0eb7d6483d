// The program: start-up, the frame loop and the exit.
#pragma once

#include "app/flight.h"

// Start-up in the program's order: reads the detail image from "pic.raw" in the working
// directory, allocates the framebuffer (all zero), the view rays and the heightmap, opens the
// window and synthesizes the heightmap. False, with the window not opened, when the platform has
// no display; the detail stream is then open all the same.
bool StartFlight(Flight& flight);

// Runs the whole flight in the working directory until Escape; returns the exit code (0, or 1
// when the platform has no display to open).
int RunFlyover();
