// The browser backend: the display functions over the page's canvas, in a Web Worker.
#include "display/browser.h"

#include <cstddef>
#include <memory>

#include "display/display.h"

// Defined in browser.js, run against the worker's globalThis.flyoverHost.
extern "C" {
bool FlyoverOpenCanvas(std::int32_t width, std::int32_t height);
void FlyoverPutImage(const std::uint8_t* rgba);
bool FlyoverQuitRequested();
double FlyoverSteerAxis(std::int32_t axis);
void FlyoverReportMode(std::int32_t mode);
std::uint32_t FlyoverSteerKeysDown();
double FlyoverNow();
void FlyoverReportFrame(std::uint32_t tick, std::uint32_t presentedImage,
                        std::int32_t presentedElapsedMs, double renderMs);
void FlyoverReportEnded();
}

namespace {

std::int32_t frameWidth = 0;
std::int32_t frameHeight = 0;
// The canvas's RGBA copy of the framebuffer, made when the display opens.
std::unique_ptr<std::uint8_t[]> rgba;

}  // namespace

bool OpenDisplay(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    // NOTE: the page places the canvas; a worker cannot move it.
    (void)x;
    (void)y;
    frameWidth = width;
    frameHeight = height;
    rgba = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(width) * height * 4);
    return FlyoverOpenCanvas(width, height);
}

void PresentFrame(const std::uint32_t* framebuffer) {
    // Canvas image data is RGBA, opaque, top row first; the framebuffer is BGRx, bottom row first.
    std::uint8_t* out = rgba.get();
    for (std::int32_t row = frameHeight - 1; row >= 0; --row) {
        const std::uint32_t* in = framebuffer + static_cast<std::ptrdiff_t>(row) * frameWidth;
        for (std::int32_t column = 0; column < frameWidth; ++column) {
            const std::uint32_t word = in[column];
            out[0] = static_cast<std::uint8_t>(word >> 16);
            out[1] = static_cast<std::uint8_t>(word >> 8);
            out[2] = static_cast<std::uint8_t>(word);
            out[3] = 0xFF;
            out += 4;
        }
    }
    FlyoverPutImage(rgba.get());
}

bool QuitRequested() {
    return FlyoverQuitRequested();
}

std::uint32_t SteerKeysDown() {
    return FlyoverSteerKeysDown();
}

double ReadSteerAxis(SteerAxis axis) {
    return FlyoverSteerAxis(static_cast<std::int32_t>(axis));
}

std::uint32_t TickAtPreciseMs(double ms) {
    // Whole milliseconds, wrapping modulo 2^32 like the platforms' tick counters.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms));
}

std::uint32_t ReadTick() {
    return TickAtPreciseMs(FlyoverNow());
}

void SleepUntilTick(std::uint32_t tick) {
    // NOTE: the page's messages (Escape among them) reach the worker only between its calls into
    // the module, so the worker sleeps there, between passes (app/web_main.cpp), and a sleep in
    // here would keep them out: this returns at once.
    (void)tick;
}

double ReadPreciseMs() {
    return FlyoverNow();
}

void ReportFrame(std::uint32_t tick, std::uint32_t presentedImage, std::int32_t presentedElapsedMs,
                 double renderMs) {
    FlyoverReportFrame(tick, presentedImage, presentedElapsedMs, renderMs);
}

void ReportFlightEnded() {
    FlyoverReportEnded();
}

void ReportFlightMode(FlightMode mode) {
    FlyoverReportMode(static_cast<std::int32_t>(mode));
}
