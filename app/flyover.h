// The program: start-up, the frame loop and the exit.
#pragma once

#include "app/flight.h"

// Start-up in the program's order: reads the detail image from "pic.raw" in the working
// directory, or where nothing has that name from the program's own (ReadProgramDetail),
// allocates the framebuffer (all zero), the view rays and the heightmap, opens the window and
// synthesizes the heightmap. With neither detail file, "pic.raw" is created empty and read once
// the window is open. False, with the window not opened and no file created, when the platform
// has no display; a detail stream opened is then open all the same.
bool StartFlight(Flight& flight);

// Runs the whole flight, started by StartFlight, until Escape; returns the exit code (0, or 1
// when the platform has no display to open).
int RunFlyover();
