// One flight's state and its frames, shared by every entry point that draws the flight.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "render/render_frame.h"
#include "terrain/map.h"

// Everything one flight owns, from start-up to the exit.
struct Flight {
    std::FILE* detailStream = nullptr;  // open on the detail file until the flight ends, if kept
    DetailImage detailImage{};
    std::unique_ptr<std::uint32_t[]> framebuffer;
    std::unique_ptr<ViewRay[]> viewRays;
    std::unique_ptr<HeightMap> heightMap;
    RenderState render;
};

// Allocates, in this order, the framebuffer (all zero), the view rays and the heightmap.
void AllocateFlight(Flight& flight);

// Synthesizes the heightmap from the flight's detail image and starts the renderer afresh.
void BeginFlight(Flight& flight);

// Draws the flight's next image into its framebuffer; a FrameFn for the frame loop, whose
// context is the Flight.
void DrawFlightFrame(void* flight, std::int32_t elapsedMs);

// Closes the detail stream, if it is open.
void EndFlight(Flight& flight);
