// The program's entry in a web page: the same start-up and frame loop, one pass per call, so the
// Web Worker that runs it can take the page's messages (Escape, a new detail image) in between and
// sleep until the next frame is nearly due; and the fitting of a picture into a detail image.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "app/flyover.h"
#include "app/frame_loop.h"
#include "display/browser.h"
#include "display/display.h"
#include "terrain/detail_fit.h"
#include "terrain/detail_noise.h"
#include "terrain/picture_grey.h"
#include "terrain/shipped_detail.h"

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

// Reports the frame just presented to the page, then draws the next one.
void ReportAndDrawFrame(void* context, std::int32_t elapsedMs) {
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

// Milliseconds until the pass whose tick is more than kFrameIntervalMs past the last frame's;
// 0 when that pass would make a frame now.
double MsUntilFrameDue(const FrameLoop& loop) {
    // One reading of the clock for both the tick and its fraction.
    const double now = ReadPreciseMs();
    const auto ticks = static_cast<std::int32_t>(NextFrameTick(loop) - TickAtPreciseMs(now));
    return ticks <= 0 ? 0.0 : ticks - (now - std::floor(now));
}

}  // namespace

extern "C" {

// Starts the flight from its first frame over the "pic.raw" now in the working directory (the
// worker's memory file system), or over the built-in terrain when there is none: the start-up of
// the programs, then the start tick. Returns false when there is no canvas to draw on.
bool StartWebFlight() {
    web.running = false;
    web.imagesRendered = 0;
    web.lastElapsedMs = 0;
    web.lastRenderMs = 0.0;
    if (StartProgramFlight(web.flight, NoDetail::kMade, MakeShippedDetail) != FlightStart::kReady) {
        EndFlight(web.flight);
        return false;
    }
    web.loop = StartFrameLoop();
    web.running = true;
    return true;
}

// One pass of the frame loop; returns the milliseconds until the next frame is due (0: due now),
// or -1 once the flight has ended (QuitRequested).
double RunWebFramePass() {
    if (!web.running) {
        return -1.0;
    }
    if (RunFramePass(web.loop, web.flight.framebuffer.get(), ReportAndDrawFrame, &web)) {
        return MsUntilFrameDue(web.loop);
    }
    web.running = false;
    EndFlight(web.flight);
    ReportFlightEnded();
    return -1.0;
}

// The detail image the flight started by StartWebFlight flies over: 65,536 bytes, a short file's
// missing entries zero.
const std::uint8_t* WebDetailImage() {
    return web.flight.detailImage.cells;
}

// Writes to `detail` the detail image fitted to the picture `rgba` (`height` rows of `width`
// pixels: red, green, blue and straight alpha), made grey and fitted as flyover-detail --from
// does with its default heights. Returns false, writing nothing, outside the picture size limits.
bool FitPicturePixels(const std::uint8_t* rgba, int width, int height, std::uint8_t* detail) {
    if (CheckPictureSize(width, height) != PictureSize::kFits) {
        return false;
    }
    static std::uint8_t grey[kMapCells];
    static std::uint8_t heights[kMapCells];
    static DetailImage image;
    MakePictureGrey(rgba, width, height, grey);
    ScalePicture(grey, HeightRange{}, heights);
    FitDetailImage(heights, image);
    std::memcpy(detail, image.cells, kMapCells);
    return true;
}
}
