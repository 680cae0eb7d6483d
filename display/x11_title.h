// The title that the program's and the screensaver's own X windows show a window manager.
#pragma once

#include <X11/Xlib.h>

// Titles `window` "flyover": WM_NAME and WM_ICON_NAME as STRING, and the managers' UTF-8
// _NET_WM_NAME and _NET_WM_ICON_NAME.
void SetWindowTitle(Display* display, Window window);

// Titles `window` as the steered flight's, "flyover — steering" ("flyover - steering" as STRING),
// in the same properties.
void SetSteeredWindowTitle(Display* display, Window window);
