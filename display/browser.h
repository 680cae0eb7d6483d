// What the web entry needs from the browser beyond display.h: a fine clock and the page's report.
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
