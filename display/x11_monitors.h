// The RandR monitors of the screen as a window sees them, and news of their change.
#pragma once

#include <X11/Xlib.h>

#include "display/monitor_layout.h"

// Whether the server has RandR 1.5 (monitors); when it has, asks it to tell `root`'s changes of
// screen, outputs and monitors, and sets `eventBase` to the first of its event codes.
bool WatchMonitors(Display* display, Window root, int& eventBase);

// Whether `event` is one of RandR's, the monitors then to be asked again. Takes in a screen
// change, as Xlib's idea of the screen's size must follow it.
bool IsMonitorChange(XEvent& event, int eventBase);

// Writes the active monitors' rectangles in `window`'s coordinates (at most `capacity`) to `out`
// and returns how many; 0 when the window cannot be placed on its root.
int QueryMonitors(Display* display, Window window, Window root, ScreenRect* out, int capacity);
