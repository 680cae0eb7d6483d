// The program's run: its start-up with the window opened in its place, the frame loop, the exit.
#include "app/flyover.h"

#include <cstdint>

#include "app/frame_loop.h"
#include "app/program_detail.h"
#include "display/display.h"
#include "render/frame.h"

namespace {

// The screen position of the window's outer top-left corner.
constexpr std::int32_t kWindowX = 0;
constexpr std::int32_t kWindowY = 0;

}  // namespace

bool OpenProgramWindow(void*) {
    return OpenDisplay(kWindowX, kWindowY, kFrameWidth, kFrameHeight);
}

FlightStart StartProgramFlight(Flight& flight, NoDetail otherwise,
                               void (*make)(DetailImage& image)) {
    ProgramDetail own;
    FindProgramDetail(own);
    // Where the working directory has no "pic.raw" at all, the program's own stands in, leaving no
    // file behind.
    const DetailSource source{true, own.paths, own.count, otherwise, make};
    return StartFlight(flight, source, OpenProgramWindow);
}

int RunFlyover() {
    Flight flight;
    if (StartProgramFlight(flight, NoDetail::kCreateEmpty) != FlightStart::kReady) {
        return 1;
    }
    RunFrameLoop(flight.framebuffer.get(), DrawFlightFrame, &flight);
    return 0;
}
