#include "app/frame_loop.h"

#include "display/display.h"

FrameLoop StartFrameLoop() {
    const std::uint32_t startTick = ReadTick();
    return {startTick, startTick};
}

std::uint32_t MsUntilFrameDue(const FrameLoop& loop, std::uint32_t nowTick) {
    const std::int32_t since = static_cast<std::int32_t>(nowTick - loop.lastFrameTick);
    // Differences are taken modulo 2^32, so the pacing holds across a wrap of the tick.
    return since > kFrameIntervalMs ? 0
                                    : static_cast<std::uint32_t>(kFrameIntervalMs + 1) -
                                          static_cast<std::uint32_t>(since);
}

bool RunFramePass(FrameLoop& loop, const std::uint32_t* framebuffer, FrameFn render,
                  void* context) {
    if (QuitRequested()) {
        return false;
    }
    const std::uint32_t nowTick = ReadTick();
    if (MsUntilFrameDue(loop, nowTick) != 0) {
        return true;
    }
    PresentFrame(framebuffer);
    render(context, static_cast<std::int32_t>(nowTick - loop.startTick));
    loop.lastFrameTick = nowTick;
    return true;
}

void RunFrameLoop(const std::uint32_t* framebuffer, FrameFn render, void* context) {
    FrameLoop loop = StartFrameLoop();
    while (RunFramePass(loop, framebuffer, render, context)) {
    }
}
