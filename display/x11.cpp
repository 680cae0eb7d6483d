// The X11 backend of display/display.h.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>

#include "display/display.h"
#include "display/x11_connection.h"
#include "display/x11_end_signals.h"
#include "display/x11_keys.h"
#include "display/x11_sleep.h"
#include "display/x11_steer_keys.h"
#include "display/x11_title.h"
#include "display/x11_window.h"

namespace {

Display* display = nullptr;
TopWindow window;
GC gc = nullptr;
XImage image{};
EscapeWatch escapeWatch;
SteerKeyWatch steerWatch;
// Set by the first SteerKeysDown call, which titles the window as steered.
bool steered = false;
// Set once the connection to the X server is gone; nothing more is asked of it then.
bool connectionLost = false;

// NOTE: a request the server refuses, such as one about a manager's frame window that has just
// been destroyed, would end the program by default; the frame is measured again after its change.
int IgnoreRequestError(Display*, XErrorEvent*) {
    return 0;
}

// A visual whose pixels are the framebuffer's words as they stand: 0x..RRGGBB in 32 bits.
bool FindFramebufferVisual(XVisualInfo& found) {
    XVisualInfo wanted{};
    wanted.screen = DefaultScreen(display);
    wanted.depth = 24;
    wanted.c_class = TrueColor;
    wanted.red_mask = 0xFF0000;
    wanted.green_mask = 0x00FF00;
    wanted.blue_mask = 0x0000FF;
    int count = 0;
    XVisualInfo* visuals =
        XGetVisualInfo(display,
                       VisualScreenMask | VisualDepthMask | VisualClassMask | VisualRedMaskMask |
                           VisualGreenMaskMask | VisualBlueMaskMask,
                       &wanted, &count);
    if (visuals == nullptr) {
        return false;
    }
    found = visuals[0];
    for (int i = 0; i < count; ++i) {
        if (visuals[i].visual == DefaultVisual(display, wanted.screen)) {
            found = visuals[i];
        }
    }
    XFree(visuals);
    return true;
}

// Takes in every event the server has sent so far.
void TakeEvents(std::uint32_t now) {
    while (!connectionLost && XEventsQueued(display, QueuedAfterReading) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        TakeKeyEvent(display, escapeWatch, event);
        TakeSteerKeyEvent(display, steerWatch, event);
        TakeWindowEvent(window, event, now);
    }
}

}  // namespace

bool OpenDisplay(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    display = OpenX11Display("flyover");
    if (display == nullptr) {
        return false;
    }
    XVisualInfo visual{};
    if (!FindFramebufferVisual(visual)) {
        std::fputs("flyover: the X display has no 24-bit TrueColor visual\n", stderr);
        return false;
    }
    if (!StartEscapeWatch(display, escapeWatch)) {
        return false;
    }
    XSetErrorHandler(IgnoreRequestError);
    WatchConnectionLoss(display, connectionLost);
    CreateTopWindow(display, visual, x, y, width, height, window);
    gc = XCreateGC(display, window.id, 0, nullptr);
    StartSteerKeyWatch(display, window.id, steerWatch);

    // The image describes the framebuffer itself; PresentFrame points it at the words each time.
    image.width = width;
    image.height = height;
    image.format = ZPixmap;
    image.byte_order = LSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = LSBFirst;
    image.bitmap_pad = 32;
    image.depth = visual.depth;
    image.bytes_per_line = width * 4;
    image.bits_per_pixel = 32;
    image.red_mask = visual.red_mask;
    image.green_mask = visual.green_mask;
    image.blue_mask = visual.blue_mask;
    XInitImage(&image);
    XFlush(display);
    return true;
}

void PresentFrame(const std::uint32_t* framebuffer) {
    if (connectionLost) {
        return;
    }
    // XPutImage only reads the data it is given.
    image.data = const_cast<char*>(reinterpret_cast<const char*>(framebuffer));
    // NOTE: X takes images top row first and refuses a negative row stride, so the bottom-up
    // framebuffer goes out one row per request, each row read from where it lies.
    for (int row = 0; row < image.height && !connectionLost; ++row) {
        XPutImage(display, window.id, gc, &image, 0, image.height - 1 - row, 0, row,
                  static_cast<unsigned>(image.width), 1);
    }
    if (!connectionLost) {
        XFlush(display);
    }
}

bool QuitRequested() {
    const std::uint32_t now = ReadTick();
    TakeEvents(now);
    if (!connectionLost) {
        KeepFramePlaced(display, window, now);
    }
    // An end signal counts only where the program asked for it (WatchEndSignals).
    return connectionLost || window.closeRequested || EscapeHeld(escapeWatch) || EndSignalled();
}

std::uint32_t SteerKeysDown() {
    if (connectionLost) {
        return 0;
    }
    if (!steered) {
        SetSteeredWindowTitle(display, window.id);
        XFlush(display);
        steered = true;
    }
    TakeEvents(ReadTick());
    return SteerKeysHeld(steerWatch);
}

void SleepUntilTick(std::uint32_t tick) {
    if (connectionLost || window.closeRequested) {
        return;
    }
    SleepUntilX11Input(display, tick, -1);
}
