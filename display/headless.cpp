// The headless backend: the display contract over a scripted clock and key, recording frames.
#include "display/headless.h"

#include "display/display.h"

HeadlessDisplay& Headless() {
    // Built on the first call and shared by every display function below, so a script set through
    // this reference takes effect on their next call.
    static HeadlessDisplay display;
    return display;
}

void ResetHeadless() {
    // Assigns over the one object instead of replacing it: references already taken stay valid,
    // while the scripts, recorded frames and counts are dropped.
    Headless() = HeadlessDisplay{};
}

bool OpenDisplay(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    HeadlessDisplay& d = Headless();
    d.opened = true;
    d.x = x;
    d.y = y;
    d.width = width;
    d.height = height;
    return true;
}

void PresentFrame(const std::uint32_t* framebuffer) {
    HeadlessDisplay& d = Headless();
    ++d.presentCalls;
    if (!d.recordFrames) {
        return;
    }
    // The length comes from the size OpenDisplay stored; while that is still 0 x 0 the recorded
    // frame is empty.
    d.presented.emplace_back(framebuffer,
                             framebuffer + static_cast<std::size_t>(d.width) * d.height);
}

bool QuitRequested() {
    HeadlessDisplay& d = Headless();
    ++d.escapeCalls;
    return d.escape ? d.escape() : false;
}

std::uint32_t SteerKeysDown() {
    HeadlessDisplay& d = Headless();
    return d.steerKeys ? d.steerKeys() : 0;
}

std::uint32_t ReadTick() {
    HeadlessDisplay& d = Headless();
    // Counted under a scripted clock too; the default clock returns 0 first, then 1.
    const std::uint32_t call = d.tickCalls++;
    return d.tick ? d.tick() : call;
}

void SleepUntilTick(std::uint32_t tick) {
    HeadlessDisplay& d = Headless();
    if (d.sleep) {
        d.sleep(tick);
    }
}
