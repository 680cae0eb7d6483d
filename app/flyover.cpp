#include "app/flyover.h"

#include <cstdint>

#include "app/frame_loop.h"
#include "display/display.h"
#include "render/frame.h"
#include "render/march_fast.h"
#include "terrain/detail_image.h"
#include "terrain/height_map.h"

namespace {

// The screen position of the window's outer top-left corner.
constexpr std::int32_t kWindowX = 0;
constexpr std::int32_t kWindowY = 0;

// The start-up after the detail image is read: the buffers, the window and the heightmap.
bool StartFlightAfterDetail(Flight& flight) {
    // Allocated in this order and kept for the whole run: the frame loop allocates nothing.
    flight.framebuffer = std::make_unique<std::uint32_t[]>(kFramePixels);  // all zero
    flight.viewRays.reset(new ViewRay[kFramePixels]);
    flight.heightMap.reset(new HeightMap);

    if (!OpenDisplay(kWindowX, kWindowY, kFrameWidth, kFrameHeight)) {
        return false;
    }
    SynthesizeHeightMap(*flight.heightMap, flight.detailImage);
    flight.render = RenderState{};
    flight.render.viewRays = flight.viewRays.get();
    flight.render.heightMap = flight.heightMap.get();
    flight.render.march = SelectMarch();
    return true;
}

}  // namespace

bool StartFlight(Flight& flight) {
    // The detail image lives for the whole run; its stream stays open until the flight ends.
    EndFlight(flight);
    flight.detailImage = DetailImage{};
    LoadDetailImage(flight.detailStream, flight.detailImage);
    return StartFlightAfterDetail(flight);
}

bool StartFlightWithDetail(Flight& flight, const char* detailPath) {
    EndFlight(flight);
    flight.detailImage = DetailImage{};
    ReadDetailFile(flight.detailStream, detailPath, flight.detailImage);
    return StartFlightAfterDetail(flight);
}

void DrawFlightFrame(void* flight, std::int32_t elapsedMs) {
    Flight& f = *static_cast<Flight*>(flight);
    RenderFrame(f.render, elapsedMs, f.framebuffer.get(), kFrameWidth, kFrameHeight);
}

void EndFlight(Flight& flight) {
    if (flight.detailStream != nullptr) {
        std::fclose(flight.detailStream);
        flight.detailStream = nullptr;
    }
}

int RunFlyover() {
    Flight flight;
    int exitCode = 1;
    if (StartFlight(flight)) {
        RunFrameLoop(flight.framebuffer.get(), DrawFlightFrame, &flight);
        exitCode = 0;
    }
    EndFlight(flight);
    return exitCode;
}
