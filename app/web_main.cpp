// The program's entry in a web page: the same start-up and frame loop, one pass per call, so the
// Web Worker that runs it can take the page's messages (Escape, a new detail image) in between.
#include <cstdint>
#include <fstream>

#include "app/flyover.h"
#include "app/frame_loop.h"
#include "display/browser.h"
#include "display/display.h"
#include "render/march_fast.h"
#include "render/render_frame.h"
#include "terrain/detail_image.h"
#include "terrain/height_map.h"

namespace {

struct WebFlight {
    RenderState render;
    std::uint32_t* framebuffer = nullptr;
    HeightMap* heightMap = nullptr;
    FrameLoop loop{};
    std::uint32_t imagesRendered = 0;
    std::int32_t lastElapsedMs = 0;
    double lastRenderMs = 0.0;
    bool running = false;
};

DetailImage detailImage;
std::ifstream detailStream;
WebFlight flight;

void DrawFrame(void* context, std::int32_t elapsedMs) {
    auto* web = static_cast<WebFlight*>(context);
    // The image just presented is the one the previous call drew.
    ReportFrame(web->loop.startTick + static_cast<std::uint32_t>(elapsedMs), web->imagesRendered,
                web->lastElapsedMs, web->lastRenderMs);
    const double begin = ReadPreciseMs();
    RenderFrame(web->render, elapsedMs, web->framebuffer, kFrameWidth, kFrameHeight);
    web->lastRenderMs = ReadPreciseMs() - begin;
    web->lastElapsedMs = elapsedMs;
    ++web->imagesRendered;
}

}  // namespace

extern "C" {

// Starts the flight from its first frame over the "pic.raw" now in the working directory (the
// worker's memory file system): the start-up of the programs, then the start tick. Returns false
// when there is no canvas to draw on.
bool StartWebFlight() {
    if (detailStream.is_open()) {
        detailStream.close();
    }
    detailImage = DetailImage{};
    LoadDetailImage(detailStream, detailImage);

    const std::int32_t width = kFrameWidth;
    const std::int32_t height = kFrameHeight;
    // Allocated by the first start and kept; a restart clears them.
    if (flight.framebuffer == nullptr) {
        flight.framebuffer = new std::uint32_t[width * height]();
        flight.render.viewRays = new ViewRay[width * height];
        flight.heightMap = new HeightMap;
    }
    for (std::int32_t i = 0; i < width * height; ++i) {
        flight.framebuffer[i] = 0;
    }
    flight.render.camera = CameraState{};
    flight.render.heightMap = flight.heightMap;
    flight.render.march = SelectMarch();
    flight.imagesRendered = 0;
    flight.lastElapsedMs = 0;
    flight.lastRenderMs = 0.0;

    if (!OpenDisplay(0, 0, width, height)) {
        return false;
    }
    SynthesizeHeightMap(*flight.heightMap, detailImage);
    flight.loop = StartFrameLoop();
    flight.running = true;
    return true;
}

// One pass of the frame loop; returns false once Escape has ended the flight.
bool RunWebFramePass() {
    if (!flight.running) {
        return false;
    }
    if (RunFramePass(flight.loop, flight.framebuffer, DrawFrame, &flight)) {
        return true;
    }
    flight.running = false;
    detailStream.close();
    ReportFlightEnded();
    return false;
}
}
