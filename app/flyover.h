// The program: start-up, the frame loop and the exit.
#pragma once

#include <cstdio>
#include <memory>

#include "render/render_frame.h"
#include "terrain/map.h"

// Everything one flight owns, from start-up to the exit.
struct Flight {
    std::FILE* detailStream = nullptr;  // open on "pic.raw" until the flight ends
    DetailImage detailImage{};
    std::unique_ptr<std::uint32_t[]> framebuffer;
    std::unique_ptr<ViewRay[]> viewRays;
    std::unique_ptr<HeightMap> heightMap;
    RenderState render;
};

// Start-up in the program's order: reads the detail image from "pic.raw" in the working
// directory, allocates the framebuffer (all zero), the view rays and the heightmap, opens the
// window and synthesizes the heightmap. False, with the window not opened, when the platform has
// no display; the detail stream is then open all the same.
bool StartFlight(Flight& flight);

// Start-up as StartFlight, but the detail image comes from `detailPath` when that names a regular
// file, else it is all zero; no file is created.
bool StartFlightWithDetail(Flight& flight, const char* detailPath);

// Draws the flight's next image into its framebuffer; a FrameFn for the frame loop, whose
// context is the Flight.
void DrawFlightFrame(void* flight, std::int32_t elapsedMs);

// Closes the detail stream, if it is open.
void EndFlight(Flight& flight);

// Runs the whole flight in the working directory until Escape; returns the exit code (0, or 1
// when the platform has no display to open).
int RunFlyover();
