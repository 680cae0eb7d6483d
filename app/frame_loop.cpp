#include "app/frame_loop.h"

#include "display/display.h"

void RunFrameLoop(const std::uint32_t* framebuffer, FrameFn render, void* context) {
    const std::uint32_t startTick = ReadTick();
    std::uint32_t lastFrameTick = startTick;
    for (;;) {
        if (EscapeDown()) {
            return;
        }
        const std::uint32_t nowTick = ReadTick();
        // Differences are taken modulo 2^32, so the pacing holds across a wrap of the tick.
        if (static_cast<std::int32_t>(nowTick - lastFrameTick) <= kFrameIntervalMs) {
            continue;
        }
        PresentFrame(framebuffer);
        render(context, static_cast<std::int32_t>(nowTick - startTick));
        lastFrameTick = nowTick;
    }
}
