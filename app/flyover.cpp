#include "app/flyover.h"

#include <cstdint>

#include "app/frame_loop.h"
#include "app/program_detail.h"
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
    const bool named = !NothingNamed(kDetailFileName);
    if (named) {
        ReadDetailFile(flight.detailStream, kDetailFileName, flight.detailImage);
    }
    // Where the working directory has no "pic.raw" at all, the program's own stands in, leaving no
    // file behind.
    const bool own = !named && ReadProgramDetail(flight.detailImage);
    AllocateFlight(flight);
    if (!OpenDisplay(kWindowX, kWindowY, kFrameWidth, kFrameHeight)) {
        return false;
    }
    // Without either, the empty "pic.raw" is made, but only once the display is open: a run that
    // cannot show the flight leaves nothing.
    if (!named && !own) {
        LoadDetailImage(flight.detailStream, flight.detailImage);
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
