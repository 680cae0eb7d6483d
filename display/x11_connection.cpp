#include "display/x11_connection.h"

namespace {

// Xlib's handler for a lost connection takes no context.
bool* lostFlag = nullptr;

// NOTE: when the server goes away Xlib calls this pair of handlers; by default they print a
// message and exit with code 1. Returning from both leaves the program to end by its usual path.
int NoteConnectionLost(Display*) {
    *lostFlag = true;
    return 0;
}

void KeepRunningAfterConnectionLoss(Display*, void* lost) {
    *static_cast<bool*>(lost) = true;
}

}  // namespace

void WatchConnectionLoss(Display* display, bool& lost) {
    lostFlag = &lost;
    XSetIOErrorHandler(NoteConnectionLost);
    XSetIOErrorExitHandler(display, KeepRunningAfterConnectionLoss, &lost);
}
