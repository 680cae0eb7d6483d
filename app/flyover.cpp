#include "app/flyover.h"

#include <cstdint>
#include <cstdio>
#include <memory>

#include "app/frame_loop.h"
#include "display/display.h"
#include "render/frame.h"
#include "render/march_fast.h"
#include "render/render_frame.h"
#include "terrain/detail_image.h"
#include "terrain/height_map.h"

namespace {

// The screen position of the window's outer top-left corner.
constexpr std::int32_t kWindowX = 0;
constexpr std::int32_t kWindowY = 0;

// What each frame reads and rewrites: the renderer's state and the framebuffer.
struct Flight {
    RenderState render;
    std::uint32_t* framebuffer;
};

void DrawFrame(void* context, std::int32_t elapsedMs) {
    auto* flight = static_cast<Flight*>(context);
    RenderFrame(flight->render, elapsedMs, flight->framebuffer, kFrameWidth, kFrameHeight);
}

}  // namespace

int RunFlyover() {
    // The detail image lives for the whole run; its stream stays open until the loop has ended.
    std::FILE* detailStream = nullptr;
    DetailImage detailImage{};
    LoadDetailImage(detailStream, detailImage);

    // Allocated in this order and kept for the whole run: the frame loop allocates nothing.
    const auto framebuffer = std::make_unique<std::uint32_t[]>(kFramePixels);  // all zero
    const auto viewRays = std::make_unique_for_overwrite<ViewRay[]>(kFramePixels);
    const auto heightMap = std::make_unique_for_overwrite<HeightMap>();

    int exitCode = 1;
    if (OpenDisplay(kWindowX, kWindowY, kFrameWidth, kFrameHeight)) {
        SynthesizeHeightMap(*heightMap, detailImage);
        Flight flight{RenderState{}, framebuffer.get()};
        flight.render.viewRays = viewRays.get();
        flight.render.heightMap = heightMap.get();
        flight.render.march = SelectMarch();
        RunFrameLoop(framebuffer.get(), DrawFrame, &flight);
        exitCode = 0;
    }

    if (detailStream != nullptr) {
        std::fclose(detailStream);
    }
    return exitCode;
}
