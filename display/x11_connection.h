// Outliving the X server: its loss noted in a flag instead of ending the process.
#pragma once

#include <X11/Xlib.h>

// From now on the loss of `display`'s connection sets `lost` (which must outlive the connection)
// and returns to the caller, which is then to ask nothing more of the connection.
void WatchConnectionLoss(Display* display, bool& lost);
