#include "display/x11_window.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <cstdint>

#include "display/display.h"

namespace {

enum AtomIndex {
    kMotifHints,
    kState,
    kStateAbove,
    kSupported,
    kRequestFrameExtents,
    kFrameExtents,
    kAtomCount
};

// NOTE: the atoms are interned, not merely looked up, so the properties can be set even when no
// window manager runs and none of these names exists on the server yet.
char* atomNames[kAtomCount] = {
    const_cast<char*>("_MOTIF_WM_HINTS"),
    const_cast<char*>("_NET_WM_STATE"),
    const_cast<char*>("_NET_WM_STATE_ABOVE"),
    const_cast<char*>("_NET_SUPPORTED"),
    const_cast<char*>("_NET_REQUEST_FRAME_EXTENTS"),
    const_cast<char*>("_NET_FRAME_EXTENTS"),
};

// How long start-up waits at most for a window manager to tell the width of its frame; a
// running manager answers in milliseconds, a busy one may take much longer.
constexpr int kFrameExtentsWaitMs = 1000;

bool ManagerSupports(Display* display, const Atom* atoms, Atom wanted) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display, DefaultRootWindow(display), atoms[kSupported], 0, 4096, False,
                           XA_ATOM, &type, &format, &count, &remaining, &data) == Success &&
        data != nullptr) {
        const auto* supported = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !found; ++i) {
            found = supported[i] == wanted;
        }
    }
    XFree(data);
    return found;
}

// Sends the window manager a message about `window` through the root window.
void SendManagerMessage(Display* display, Window window, Atom messageType, long first,
                        long second) {
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = messageType;
    message.xclient.format = 32;
    message.xclient.data.l[0] = first;
    message.xclient.data.l[1] = second;
    message.xclient.data.l[3] = 1;  // the request comes from an ordinary application
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &message);
}

// Asks a running window manager how wide the frame around `window` will be, and waits a little
// for the answer; false when there is no manager to ask or it does not answer in time.
bool ReadFrameExtents(Display* display, Window window, const Atom* atoms, long extents[4]) {
    if (!ManagerSupports(display, atoms, atoms[kRequestFrameExtents])) {
        return false;
    }
    XSelectInput(display, window, PropertyChangeMask);
    SendManagerMessage(display, window, atoms[kRequestFrameExtents], 0, 0);
    const std::uint32_t start = ReadTick();
    bool answered = false;
    for (;;) {
        XEvent event;
        while (!answered && XCheckTypedWindowEvent(display, window, PropertyNotify, &event)) {
            answered = event.xproperty.atom == atoms[kFrameExtents];
        }
        const int left = kFrameExtentsWaitMs - static_cast<int>(ReadTick() - start);
        if (answered || left <= 0) {
            break;
        }
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, left);
    }
    XSelectInput(display, window, NoEventMask);
    if (!answered) {
        return false;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const bool read =
        XGetWindowProperty(display, window, atoms[kFrameExtents], 0, 4, False, XA_CARDINAL, &type,
                           &format, &count, &remaining, &data) == Success &&
        data != nullptr && format == 32 && count == 4;
    if (read) {
        // Format-32 properties come back as longs: left, right, top, bottom.
        const auto* values = reinterpret_cast<const long*>(data);
        for (int i = 0; i < 4; ++i) {
            extents[i] = values[i];
        }
    }
    XFree(data);
    return read;
}

}  // namespace

Window CreateFlightWindow(Display* display, const XVisualInfo& visual, int x, int y, int width,
                          int height) {
    Atom atoms[kAtomCount];
    XInternAtoms(display, atomNames, kAtomCount, False, atoms);
    const Window root = DefaultRootWindow(display);

    XSetWindowAttributes attributes{};
    attributes.background_pixel = 0;
    attributes.border_pixel = 0;
    attributes.colormap = XCreateColormap(display, root, visual.visual, AllocNone);
    const Window window =
        XCreateWindow(display, root, x, y, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), 0, visual.depth, InputOutput, visual.visual,
                      CWBackPixel | CWBorderPixel | CWColormap, &attributes);

    // NOTE: the decorations asked for are the border alone; naming resize handles as well makes
    // some managers add their title bar back.
    const long motifHints[5] = {2 /* decorations given */, 0, 2 /* border */, 0, 0};
    XChangeProperty(display, window, atoms[kMotifHints], atoms[kMotifHints], 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(motifHints), 5);
    XChangeProperty(display, window, atoms[kState], XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&atoms[kStateAbove]), 1);

    // NOTE: a manager puts its frame around the window, so the window itself is made smaller by
    // the frame's width; with north-west gravity the frame's outer corner lands on (x, y).
    long extents[4] = {0, 0, 0, 0};
    if (ReadFrameExtents(display, window, atoms, extents) && extents[0] + extents[1] < width &&
        extents[2] + extents[3] < height) {
        width -= static_cast<int>(extents[0] + extents[1]);
        height -= static_cast<int>(extents[2] + extents[3]);
        XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    }
    XSizeHints sizeHints{};
    sizeHints.flags = USPosition | USSize | PWinGravity;
    sizeHints.x = x;
    sizeHints.y = y;
    sizeHints.width = width;
    sizeHints.height = height;
    sizeHints.win_gravity = NorthWestGravity;
    XWMHints wmHints{};
    wmHints.flags = InputHint | StateHint;
    wmHints.input = True;
    wmHints.initial_state = NormalState;
    XClassHint classHint{const_cast<char*>("flyover"), const_cast<char*>("Flyover")};
    XSetWMProperties(display, window, nullptr, nullptr, nullptr, 0, &sizeHints, &wmHints,
                     &classHint);

    XMapWindow(display, window);
    // NOTE: a manager that is already running reads _NET_WM_STATE only when the window is first
    // mapped; afterwards the state is changed by a message to the root window.
    SendManagerMessage(display, window, atoms[kState], 1 /* add */,
                       static_cast<long>(atoms[kStateAbove]));
    return window;
}
