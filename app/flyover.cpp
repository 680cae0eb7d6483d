#include "app/flyover.h"

#include <cstdint>

#include "app/frame_loop.h"
#include "display/display.h"
#include "render/frame.h"
#include "terrain/detail_image.h"

namespace {

// The screen position of the window's outer top-left corner.
constexpr std::int32_t kWindowX = 0;
constexpr std::int32_t kWindowY = 0;

}  // namespace

bool StartFlight(Flight& flight) {
    // The detail image lives for the whole run; its stream stays open until the flight ends.
    EndFlight(flight);
    flight.detailImage = DetailImage{};
    LoadDetailImage(flight.detailStream, flight.detailImage);
    AllocateFlight(flight);
    if (!OpenDisplay(kWindowX, kWindowY, kFrameWidth, kFrameHeight)) {
        return false;
    }
    BeginFlight(flight);
    return true;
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
