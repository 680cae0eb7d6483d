// What the web entry needs from the browser beyond display.h: a fine clock, the page's analog
// steering and the page's report.
#pragma once

#include <cstdint>

// Milliseconds with a fraction, from the same origin as ReadTick.
double ReadPreciseMs();

// The tick ReadTick gives at the moment ReadPreciseMs gave `ms`.
std::uint32_t TickAtPreciseMs(double ms);

// Tells the page about a frame: the tick it began at, which rendered image it presented (0: the
// black one) and that image's elapsedMs, and how long the previous RenderFrame took.
void ReportFrame(std::uint32_t tick, std::uint32_t presentedImage, std::int32_t presentedElapsedMs,
                 double renderMs);

// Tells the page that the loop has ended.
void ReportFlightEnded();

// The page's analog steering axes: a drag on the flight or a gamepad's sticks.
enum class SteerAxis : std::int32_t { kTurn = 0, kClimb = 1, kLook = 2 };

// The deflection on `axis` at the moment of the call, from -1 to 1 (turn positive to the right,
// climb positive up, look positive raising the view); 0 while nothing deflects it.
double ReadSteerAxis(SteerAxis axis);

// How the flight is flown, for the page to show.
enum class FlightMode : std::int32_t { kAutomatic = 0, kSteered = 1, kReplay = 2 };

// Tells the page that the flight is now flown in `mode`.
void ReportFlightMode(FlightMode mode);
