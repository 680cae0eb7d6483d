/*
 * Takes a flight through its stages, all of them working on the one Flight. AllocateFlight must
 * come before BeginFlight, which fills the heightmap from the detail image and lends the renderer
 * plain pointers to the buffers the Flight owns. DrawFlightFrame then draws through those
 * pointers, so the buffers must outlive the last frame.
 */
#include "app/flight.h"

#include "render/frame.h"
#include "render/march_table.h"
#include "terrain/height_map.h"

void AllocateFlight(Flight& flight) {
    // Kept for the whole run: the frame loop allocates nothing.
    flight.framebuffer = std::make_unique<std::uint32_t[]>(kFramePixels);  // all zero
    flight.viewRays.reset(new ViewRay[kFramePixels]);
    flight.heightMap.reset(new HeightMap);
}

void BeginFlight(Flight& flight) {
    SynthesizeHeightMap(*flight.heightMap, flight.detailImage);
    // The reset comes before the pointers are set, since it would wipe them.
    flight.render = RenderState{};
    flight.render.viewRays = flight.viewRays.get();
    flight.render.heightMap = flight.heightMap.get();
    flight.render.march = SelectMarch();
}

void DrawFlightFrame(void* flight, std::int32_t elapsedMs) {
    Flight& f = *static_cast<Flight*>(flight);
    RenderFrame(f.render, elapsedMs, f.framebuffer.get(), kFrameWidth, kFrameHeight);
}

void EndFlight(Flight& flight) {
    if (flight.detailStream != nullptr) {
        std::fclose(flight.detailStream);
        // Makes a second call harmless.
        flight.detailStream = nullptr;
    }
}
