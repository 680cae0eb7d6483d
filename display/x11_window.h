// The program's one X window: captionless, bordered where a window manager draws borders, kept
// above other windows.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Creates and maps the window of `visual` whose outer rectangle, a manager's border included, is
// width x height at screen position (x, y); returns it once the map request has been sent.
Window CreateFlightWindow(Display* display, const XVisualInfo& visual, int x, int y, int width,
                          int height);
