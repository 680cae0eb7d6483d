// The program: start-up, the frame loop and the exit.
#pragma once

// Runs the whole flight in the working directory until Escape; returns the exit code (0, or 1
// when the platform has no display to open).
int RunFlyover();
