#include "app/flyover.h"

#include <cstdint>
#include <fstream>

#include "app/frame_loop.h"
#include "display/display.h"
#include "render/march_fast.h"
#include "render/render_frame.h"
#include "terrain/detail_image.h"
#include "terrain/height_map.h"

namespace {

struct Flight {
    RenderState render;
    std::uint32_t* framebuffer;
};

void DrawFrame(void* context, std::int32_t elapsedMs) {
    auto* flight = static_cast<Flight*>(context);
    RenderFrame(flight->render, elapsedMs, flight->framebuffer, kFrameWidth, kFrameHeight);
}

DetailImage detailImage;

}  // namespace

int RunFlyover() {
    std::ifstream detailStream;
    detailImage = DetailImage{};
    LoadDetailImage(detailStream, detailImage);

    const std::int32_t width = kFrameWidth;
    const std::int32_t height = kFrameHeight;
    const std::int32_t windowX = 0;
    const std::int32_t windowY = 0;

    // Allocated once and kept for the whole run; they end with the process.
    static Flight flight;
    flight.framebuffer = new std::uint32_t[width * height]();
    flight.render = RenderState{};
    flight.render.viewRays = new ViewRay[width * height];
    auto* heightMap = new HeightMap;
    flight.render.heightMap = heightMap;
    flight.render.march = SelectMarch();

    if (!OpenDisplay(windowX, windowY, width, height)) {
        return 1;
    }
    SynthesizeHeightMap(*heightMap, detailImage);

    RunFrameLoop(flight.framebuffer, DrawFrame, &flight);

    detailStream.close();
    return 0;
}
