// The screen's RandR monitors as a window sees them, and their change.
#include "display/x11_monitors.h"

#include <X11/extensions/Xrandr.h>

// Subscribes to RandR's changes, recognises their events by the base code that the subscription
// yields, and on request shifts the monitors' rectangles from root to window coordinates.
bool WatchMonitors(Display* display, Window root, int& eventBase) {
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    // Version 1.5 gives 105 and passes; 1.4 gives 104 and fails, with `eventBase` already written.
    if (!XRRQueryExtension(display, &eventBase, &errorBase) ||
        !XRRQueryVersion(display, &major, &minor) || major * 100 + minor < 105) {
        return false;
    }
    XRRSelectInput(display, root,
                   RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    return true;
}

bool IsMonitorChange(XEvent& event, int eventBase) {
    if (event.type == eventBase + RRScreenChangeNotify) {
        XRRUpdateConfiguration(&event);
        return true;
    }
    // CRTC and output changes share this one code, differing only in subtype.
    return event.type == eventBase + RRNotify;
}

int QueryMonitors(Display* display, Window window, Window root, ScreenRect* out, int capacity) {
    int x = 0;
    int y = 0;
    Window child = None;
    if (!XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child)) {
        return 0;
    }
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count);
    if (monitors == nullptr) {
        return 0;
    }
    int placed = 0;
    for (int i = 0; i < count && placed < capacity; ++i) {
        // With the window's origin at root x 1920, a monitor at root x 0 lands at -1920; nothing
        // is clipped to the window.
        out[placed++] =
            ScreenRect{monitors[i].x - x, monitors[i].y - y, monitors[i].width, monitors[i].height};
    }
    XRRFreeMonitors(monitors);
    return placed;
}
