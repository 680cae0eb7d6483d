// The paced frame loop: one pass at a time, or run until Escape, busy or sleeping between frames.
#include "app/frame_loop.h"

#include "display/display.h"

FrameLoop StartFrameLoop() {
    const std::uint32_t startTick = ReadTick();
    // Equal ticks make the first frame due 21 ms after the start, not at once.
    return {startTick, startTick};
}

namespace {

// One pass, the frame presented before or after it is drawn.
bool RunPass(FrameLoop& loop, const std::uint32_t* framebuffer, FrameFn render, void* context,
             bool drawFirst) {
    if (QuitRequested()) {
        return false;
    }
    const std::uint32_t nowTick = ReadTick();
    if (!FrameDue(nowTick, loop.lastFrameTick)) {
        // True means keep going, not that a frame was made.
        return true;
    }
    // Presenting first shows the image drawn by the pass before, so the time this drawing takes
    // does not delay it; the first pass shows the framebuffer as the caller left it.
    if (!drawFirst) {
        PresentFrame(framebuffer);
    }
    // Unsigned subtraction stays right across a wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
    render(context, static_cast<std::int32_t>(nowTick - loop.startTick));
    if (drawFirst) {
        PresentFrame(framebuffer);
    }
    // The tick was read before drawing, so drawing time counts towards the interval. A late frame
    // moves the schedule on and is not made up for.
    loop.lastFrameTick = nowTick;
    return true;
}

}  // namespace

bool RunFramePass(FrameLoop& loop, const std::uint32_t* framebuffer, FrameFn render,
                  void* context) {
    return RunPass(loop, framebuffer, render, context, false);
}

bool RunShowingFramePass(FrameLoop& loop, const std::uint32_t* framebuffer, FrameFn render,
                         void* context) {
    return RunPass(loop, framebuffer, render, context, true);
}

void RunFrameLoop(const std::uint32_t* framebuffer, FrameFn render, void* context) {
    FrameLoop loop = StartFrameLoop();
    while (RunFramePass(loop, framebuffer, render, context)) {
    }
}

void RunSleepingFrameLoop(const std::uint32_t* framebuffer, FrameFn render, void* context) {
    FrameLoop loop = StartFrameLoop();
    while (RunFramePass(loop, framebuffer, render, context)) {
        SleepUntilTick(NextFrameTick(loop));
    }
}
