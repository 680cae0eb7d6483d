// The X server connection: opened with its reason when it cannot be, its loss noted in a flag.
#include "display/x11_connection.h"

#include <cstdio>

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

Display* OpenX11Display(const char* program) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        const char* name = XDisplayName(nullptr);
        if (name[0] == '\0') {
            std::fprintf(stderr, "%s: cannot open an X display: DISPLAY is not set\n", program);
        } else {
            std::fprintf(stderr, "%s: cannot open the X display \"%s\"\n", program, name);
        }
    }
    return display;
}
