// The program's entry in a web page: the same start-up and frame loop, one pass per call, so the
// Web Worker that runs it can take the page's messages (Escape, a new detail image) in between.
#include <cstdint>

#include "app/flyover.h"
#include "app/frame_loop.h"
#include "display/browser.h"

namespace {

// The flight and what the page is told about its frames.
struct WebFlight {
    Flight flight;
    FrameLoop loop{};
    std::uint32_t imagesRendered = 0;
    std::int32_t lastElapsedMs = 0;
    double lastRenderMs = 0.0;
    bool running = false;
};

// NOTE: the worker calls in from JavaScript for every pass, so the flight lives between calls.
WebFlight web;

void DrawFrame(void* context, std::int32_t elapsedMs) {
    auto& w = *static_cast<WebFlight*>(context);
    // The image just presented is the one the previous call drew.
    ReportFrame(w.loop.startTick + static_cast<std::uint32_t>(elapsedMs), w.imagesRendered,
                w.lastElapsedMs, w.lastRenderMs);
    const double begin = ReadPreciseMs();
    DrawFlightFrame(&w.flight, elapsedMs);
    w.lastRenderMs = ReadPreciseMs() - begin;
    w.lastElapsedMs = elapsedMs;
    ++w.imagesRendered;
}

}  // namespace

extern "C" {

// Starts the flight from its first frame over the "pic.raw" now in the working directory (the
// worker's memory file system): the start-up of the programs, then the start tick. Returns false
// when there is no canvas to draw on.
bool StartWebFlight() {
    web.running = false;
    web.imagesRendered = 0;
    web.lastElapsedMs = 0;
    web.lastRenderMs = 0.0;
    if (!StartFlight(web.flight)) {
        EndFlight(web.flight);
        return false;
    }
    web.loop = StartFrameLoop();
    web.running = true;
    return true;
}

// One pass of the frame loop; returns false once Escape has ended the flight.
bool RunWebFramePass() {
    if (!web.running) {
        return false;
    }
    if (RunFramePass(web.loop, web.flight.framebuffer.get(), DrawFrame, &web)) {
        return true;
    }
    web.running = false;
    EndFlight(web.flight);
    ReportFlightEnded();
    return false;
}
}
