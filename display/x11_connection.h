// The connection to the X server: opened with a one-line reason when it cannot be, and outlived,
// its loss noted in a flag instead of ending the process.
#pragma once

#include <X11/Xlib.h>

// From now on the loss of `display`'s connection sets `lost` (which must outlive the connection)
// and returns to the caller, which is then to ask nothing more of the connection.
void WatchConnectionLoss(Display* display, bool& lost);

// Opens the connection named by DISPLAY; when there is none, says why on standard error, in one
// line that starts with `program`, and returns null.
Display* OpenX11Display(const char* program);
