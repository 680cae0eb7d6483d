// The program's captionless X window: made, kept above others and held in place.
#include "display/x11_window.h"

#include <X11/Xatom.h>

#include "display/x11_title.h"

namespace {

enum AtomIndex {
    kMotifHints,
    kState,
    kStateAbove,
    kProtocols,
    kDeleteWindow,
    kFrameExtents,
    kAtomCount
};

// NOTE: the atoms are interned, not merely looked up, so the properties can be set even when no
// window manager runs and none of these names exists on the server yet.
char* atomNames[kAtomCount] = {
    const_cast<char*>("_MOTIF_WM_HINTS"),     const_cast<char*>("_NET_WM_STATE"),
    const_cast<char*>("_NET_WM_STATE_ABOVE"), const_cast<char*>("WM_PROTOCOLS"),
    const_cast<char*>("WM_DELETE_WINDOW"),    const_cast<char*>("_NET_FRAME_EXTENTS"),
};

// How long the frame must keep still before it is measured: a manager moves a frame and the
// window inside it in separate requests, and a measurement between the two would be wrong.
constexpr std::uint32_t kSettleMs = 50;

// How many corrections one decoration gets: a manager that keeps its own idea of the size or
// place is left with it rather than fought for ever.
constexpr int kCorrections = 3;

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

// The child of the root window that holds `window`: a manager's frame, or the window itself.
Window OutermostWindow(Display* display, Window window) {
    const Window root = DefaultRootWindow(display);
    for (;;) {
        Window rootReturn = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, window, &rootReturn, &parent, &children, &count)) {
            return window;
        }
        XFree(children);
        if (parent == root || parent == None) {
            return window;
        }
        window = parent;
    }
}

// The outer rectangle of `window` in its parent, its X border included.
bool OuterRectangle(Display* display, Window window, int& x, int& y, int& width, int& height) {
    Window root = None;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    if (!XGetGeometry(display, window, &root, &x, &y, &w, &h, &border, &depth)) {
        return false;
    }
    // NOTE: a window's position is that of its border's outer corner, but its size leaves the
    // border out; some managers draw their whole frame as the frame window's X border.
    width = static_cast<int>(w + 2 * border);
    height = static_cast<int>(h + 2 * border);
    return true;
}

}  // namespace

void CreateTopWindow(Display* display, const XVisualInfo& visual, int x, int y, int width,
                     int height, TopWindow& window) {
    Atom atoms[kAtomCount];
    XInternAtoms(display, atomNames, kAtomCount, False, atoms);
    const Window root = DefaultRootWindow(display);

    XSetWindowAttributes attributes{};
    attributes.background_pixel = 0;
    attributes.border_pixel = 0;
    attributes.colormap = XCreateColormap(display, root, visual.visual, AllocNone);
    attributes.event_mask = StructureNotifyMask | PropertyChangeMask;
    const Window id =
        XCreateWindow(display, root, x, y, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), 0, visual.depth, InputOutput, visual.visual,
                      CWBackPixel | CWBorderPixel | CWColormap | CWEventMask, &attributes);

    // NOTE: the decorations asked for are the border alone; naming resize handles as well makes
    // some managers add their title bar back.
    const long motifHints[5] = {2 /* decorations given */, 0, 2 /* border */, 0, 0};
    XChangeProperty(display, id, atoms[kMotifHints], atoms[kMotifHints], 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(motifHints), 5);
    XChangeProperty(display, id, atoms[kState], XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&atoms[kStateAbove]), 1);
    XSetWMProtocols(display, id, &atoms[kDeleteWindow], 1);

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
    XSetWMProperties(display, id, nullptr, nullptr, nullptr, 0, &sizeHints, &wmHints, &classHint);
    SetWindowTitle(display, id);

    XMapWindow(display, id);
    // NOTE: a manager that is already running reads _NET_WM_STATE only when the window is first
    // mapped; afterwards the state is changed by a message to the root window.
    SendManagerMessage(display, id, atoms[kState], 1 /* add */,
                       static_cast<long>(atoms[kStateAbove]));

    window = TopWindow{};
    window.id = id;
    window.protocols = atoms[kProtocols];
    window.deleteWindow = atoms[kDeleteWindow];
    window.frameExtents = atoms[kFrameExtents];
    window.targetX = window.requestX = x;
    window.targetY = window.requestY = y;
    window.targetWidth = width;
    window.targetHeight = height;
    window.frame = id;
}

void TakeWindowEvent(TopWindow& window, const XEvent& event, std::uint32_t now) {
    const Window about = event.xany.window;
    switch (event.type) {
        case ClientMessage:
            if (about == window.id && event.xclient.message_type == window.protocols &&
                static_cast<Atom>(event.xclient.data.l[0]) == window.deleteWindow) {
                window.closeRequested = true;
            }
            return;
        case PropertyNotify:
            if (event.xproperty.atom != window.frameExtents) {
                return;
            }
            break;
        case ConfigureNotify:
        case ReparentNotify:
        case MapNotify:
            break;
        default:
            return;
    }
    if (about == window.id || about == window.frame) {
        window.placementDue = true;
        window.lastChangeTick = now;
    }
}

void KeepFramePlaced(Display* display, TopWindow& window, std::uint32_t now) {
    if (!window.placementDue || now - window.lastChangeTick < kSettleMs) {
        return;
    }
    window.placementDue = false;
    const Window frame = OutermostWindow(display, window.id);
    if (frame != window.frame) {
        // The frame's own moves and resizes come in as events from now on.
        if (frame != window.id) {
            XSelectInput(display, frame, StructureNotifyMask);
        }
        window.frame = frame;
    }
    int frameX = 0, frameY = 0, frameWidth = 0, frameHeight = 0;
    int windowX = 0, windowY = 0, windowWidth = 0, windowHeight = 0;
    if (!OuterRectangle(display, frame, frameX, frameY, frameWidth, frameHeight) ||
        !OuterRectangle(display, window.id, windowX, windowY, windowWidth, windowHeight)) {
        return;
    }
    const int decorationWidth = frameWidth - windowWidth;
    const int decorationHeight = frameHeight - windowHeight;
    if (!window.placed || decorationWidth != window.decorationWidth ||
        decorationHeight != window.decorationHeight) {
        window.placed = true;
        window.decorationWidth = decorationWidth;
        window.decorationHeight = decorationHeight;
        window.correctionsLeft = kCorrections;
    }
    const bool sizeRight = frameWidth == window.targetWidth && frameHeight == window.targetHeight;
    const bool placeRight = frameX == window.targetX && frameY == window.targetY;
    if (sizeRight && placeRight) {
        window.correctionsLeft = 0;
    }
    const int width = window.targetWidth - decorationWidth;
    const int height = window.targetHeight - decorationHeight;
    if (window.correctionsLeft == 0 || width < 1 || height < 1) {
        return;
    }
    --window.correctionsLeft;
    if (placeRight) {
        XResizeWindow(display, window.id, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
        return;
    }
    // NOTE: managers differ in whether a requested position is the frame's corner or the
    // window's, but either way the frame moves by as much as the request does.
    window.requestX -= frameX - window.targetX;
    window.requestY -= frameY - window.targetY;
    XMoveResizeWindow(display, window.id, window.requestX, window.requestY,
                      static_cast<unsigned>(width), static_cast<unsigned>(height));
}
