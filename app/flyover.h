// The program: start-up, the frame loop and the exit.
#pragma once

#include "render/flight.h"

// Start-up in the program's order: reads the detail image from "pic.raw" in the working
// directory, or where nothing has that name from the program's own (FindProgramDetail), else
// `otherwise` (made by `make` for NoDetail::kMade); allocates the framebuffer (all zero), the view
// rays and the heightmap; opens the window and synthesizes the heightmap. With
// NoDetail::kCreateEmpty and neither detail file, "pic.raw" is created empty and read once the
// window is open. kNoDisplay, with the window not opened and no file created, when the platform has
// no display.
FlightStart StartProgramFlight(Flight& flight, NoDetail otherwise,
                               void (*make)(DetailImage& image) = nullptr);

// Opens the program's window, frame-sized at the top-left corner of the screen; an OpenDisplayStep
// (its context unused).
bool OpenProgramWindow(void* context);

// Runs the whole flight, started by StartProgramFlight, until Escape; returns the exit code (0,
// or 1 when the platform has no display to open).
int RunFlyover();
