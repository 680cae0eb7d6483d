// A flight's working data and its one start-up, from wherever its detail image comes: every entry
// that flies starts here and differs only in its source, its display and its loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>

#include "render/render_frame.h"
#include "terrain/map.h"

// What the detail image is when none of a source's files gives it.
enum class NoDetail {
    kFail,         // no flight: the start-up ends before anything is allocated
    kFlat,         // all zero, a flat white land
    kMade,         // made by the source's `make`: MakeShippedDetail for the built-in terrain
    kCreateEmpty,  // "pic.raw" created empty in the working directory once the display is open
};

// Where a flight's detail image comes from, tried in this order.
struct DetailSource {
    // First "pic.raw" in the working directory, its stream kept open until the flight ends;
    // whatever has that name is the detail file, even one that cannot be read.
    bool workingFile = false;
    const char* const* paths = nullptr;  // then these, read and closed: the first that opens
    std::size_t pathCount = 0;
    NoDetail otherwise = NoDetail::kFail;
    void (*make)(DetailImage& image) = nullptr;  // for kMade
};

// Everything one flight owns, from start-up to its end; the detail stream closes with it.
struct Flight {
    Flight() = default;
    Flight(const Flight&) = delete;
    Flight& operator=(const Flight&) = delete;
    ~Flight();

    std::FILE* detailStream = nullptr;  // open on the working directory's "pic.raw", if kept
    DetailImage detailImage{};
    std::unique_ptr<std::uint32_t[]> framebuffer;
    std::unique_ptr<ViewRay[]> viewRays;
    std::unique_ptr<HeightMap> heightMap;
    std::optional<RenderState> render;  // made once the heightmap is synthesized
};

// The entry's display opened between allocation and synthesis; false ends the start-up.
using OpenDisplayStep = bool (*)(void* context);

// How a start-up ended.
enum class FlightStart {
    kReady,      // the flight is ready for its first frame
    kNoDetail,   // the source gave no detail image and says to fail
    kNoDisplay,  // the display step failed; the flight is allocated but not begun
};

// Starts `flight` afresh, an earlier start's stream closed first: reads the detail image from
// `source`; allocates, in this order, the framebuffer (all zero), the view rays and the heightmap;
// runs `openDisplay` (when given) with `context`; creates the empty "pic.raw" when the source says
// so; synthesizes the heightmap and makes the renderer with this processor's march.
FlightStart StartFlight(Flight& flight, const DetailSource& source,
                        OpenDisplayStep openDisplay = nullptr, void* context = nullptr);

// Draws the flight's next image into its framebuffer; a FrameFn for the frame loop, whose
// context is the Flight.
void DrawFlightFrame(void* flight, std::int32_t elapsedMs);

// Closes the detail stream, if it is open; the flight's end does it as well.
void EndFlight(Flight& flight);
