// The program's one X window: captionless, bordered where a window manager draws borders, kept
// above other windows, its outer rectangle held where it was asked for whatever frame a manager
// puts around it, and closable through the manager.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>

struct TopWindow {
    Window id = None;          // ours, inside whatever frame a manager gives it
    Atom protocols = None;     // WM_PROTOCOLS
    Atom deleteWindow = None;  // WM_DELETE_WINDOW
    Atom frameExtents = None;  // _NET_FRAME_EXTENTS
    int targetX = 0, targetY = 0, targetWidth = 0, targetHeight = 0;  // the outer rectangle
    int requestX = 0, requestY = 0;  // the position last asked of the manager for the window
    Window frame = None;             // the outermost window holding ours: a manager's frame or ours
    bool placementDue = true;        // the frame may have changed since it was last measured
    std::uint32_t lastChangeTick = 0;
    bool placed = false;      // a measurement has been acted on
    int decorationWidth = 0;  // outer frame size less the window's, as last measured
    int decorationHeight = 0;
    int correctionsLeft = 0;  // corrections allowed before the current decoration is taken as is
    bool closeRequested = false;
};

// Creates and maps the window of `visual` whose outer rectangle, a manager's frame included, is
// to be width x height at screen position (x, y); returns once the map request has been sent.
void CreateTopWindow(Display* display, const XVisualInfo& visual, int x, int y, int width,
                     int height, TopWindow& window);

// Takes in one event of the connection: a close request from the manager, or a change of the
// window or its frame; other events are left alone.
void TakeWindowEvent(TopWindow& window, const XEvent& event, std::uint32_t now);

// Once the frame has kept still for a moment after a change, measures it and, when its outer
// rectangle is not the one asked for, resizes and moves the window to make it so. A size or place
// the user gives the window later is kept as long as the manager's frame stays the same.
void KeepFramePlaced(Display* display, TopWindow& window, std::uint32_t now);
