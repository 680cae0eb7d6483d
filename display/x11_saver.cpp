// The X11 backend of display/x11_saver.h: one flight on each monitor that the window spans, each
// frame row widened here and sent once (through a shared segment, MIT-SHM, where the server takes
// it), the server repeating it down its block.
#include "display/x11_saver.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <cstdio>

#include "display/display.h"
#include "display/frame_blit.h"
#include "display/monitor_layout.h"
#include "display/x11_connection.h"
#include "display/x11_end_signals.h"
#include "display/x11_frame_rows.h"
#include "display/x11_monitors.h"
#include "display/x11_sleep.h"
#include "display/x11_title.h"

namespace {

// The saver's own window, when it is given none: twice the frame each way.
constexpr int kOwnWindowSize = 512;

struct SaverDisplay {
    Display* display = nullptr;
    Window window = None;
    Window root = None;
    Atom protocols = None;  // WM_PROTOCOLS and WM_DELETE_WINDOW, for the saver's own window
    Atom deleteWindow = None;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;     // plain copies, for rows sent without a shared segment
    GC black = nullptr;  // the window's pixels that no frame covers
    std::int32_t frameWidth = 0;
    std::int32_t frameHeight = 0;
    SaverTarget target;  // chosen before OpenDisplay
    int width = 0;       // the window's size as last reported
    int height = 0;
    bool monitorsKnown = false;  // the server tells its monitors (RandR 1.5)
    int monitorEvents = 0;       // RandR's first event code
    bool layoutStale = true;     // the window or the monitors changed since the rows were made
    bool blackStale = true;      // the black around the frames is to be drawn again
    FrameRows rows;
    bool shmUsable = false;  // the server takes shared pixmaps and has not refused a segment
    bool endRequested = false;
};

SaverDisplay saver;

// Set by the handlers below; Xlib's handlers take no context.
bool connectionLost = false;
bool requestFailed = false;

// NOTE: a refused request would end the program by default. A request on the window after it is
// gone (a daemon destroys its preview window without telling) means the saver's work is over.
int NoteRequestError(Display*, XErrorEvent* error) {
    requestFailed = true;
    if ((error->error_code == BadWindow || error->error_code == BadDrawable) &&
        error->resourceid == saver.window) {
        saver.endRequested = true;
    }
    return 0;
}

// Whether the window's pixels are the framebuffer's words as they stand: 0x..RRGGBB in 32 bits.
bool HasFramebufferFormat(const XWindowAttributes& attributes) {
    const Visual* visual = attributes.visual;
    if (visual->c_class != TrueColor || visual->red_mask != 0xFF0000 ||
        visual->green_mask != 0x00FF00 || visual->blue_mask != 0x0000FF ||
        (attributes.depth != 24 && attributes.depth != 32)) {
        return false;
    }
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(saver.display, &count);
    bool wordPixels = false;
    for (int i = 0; i < count; ++i) {
        wordPixels |= formats[i].depth == attributes.depth && formats[i].bits_per_pixel == 32;
    }
    XFree(formats);
    return wordPixels;
}

Window CreateOwnWindow() {
    Display* d = saver.display;
    const int screen = DefaultScreen(d);
    const Window window =
        XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, kOwnWindowSize, kOwnWindowSize, 0,
                            BlackPixel(d, screen), BlackPixel(d, screen));
    SetWindowTitle(d, window);
    XClassHint hint{const_cast<char*>("flyover-saver"), const_cast<char*>("flyover")};
    XSetClassHint(d, window, &hint);
    saver.protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    saver.deleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(d, window, &saver.deleteWindow, 1);
    XMapWindow(d, window);
    return window;
}

// Lays one frame out on each monitor's part of the window, as the window and the monitors are
// now, and makes the rows for it.
void LayOutFrames() {
    Display* d = saver.display;
    ScreenRect monitors[kMaxMonitors];
    const int count = saver.monitorsKnown
                          ? QueryMonitors(d, saver.window, saver.root, monitors, kMaxMonitors)
                          : 0;
    MonitorPlacement placements[kMaxMonitors];
    const int placed = LayOutMonitors(monitors, count, saver.width, saver.height, saver.target.fit,
                                      saver.frameWidth, saver.frameHeight, placements);
    FrameBand bands[kMaxMonitors];
    for (int i = 0; i < placed; ++i) {
        bands[i] = BandOf(placements[i], saver.frameWidth, saver.frameHeight);
    }
    ReleaseFrameRows(saver.rows);
    const bool tried = saver.shmUsable;
    if (!MakeFrameRows(saver.rows, d, saver.window, saver.visual, saver.depth, bands, placed, tried,
                       requestFailed)) {
        return;
    }
    saver.shmUsable = tried && saver.rows.shared;
    saver.layoutStale = false;
    saver.blackStale = true;
}

// Paints black every pixel of the window that no frame covers: the margins of fitted frames and
// what lies outside every monitor.
void PaintBlack() {
    Region black = XCreateRegion();
    XRectangle whole{0, 0, static_cast<unsigned short>(saver.width),
                     static_cast<unsigned short>(saver.height)};
    XUnionRectWithRegion(&whole, black, black);
    Region frame = XCreateRegion();
    for (int i = 0; i < saver.rows.bandCount; ++i) {
        const ScreenRect& shown = saver.rows.bands[i].shown;
        XRectangle covered{static_cast<short>(shown.x), static_cast<short>(shown.y),
                           static_cast<unsigned short>(shown.width),
                           static_cast<unsigned short>(shown.height)};
        XUnionRectWithRegion(&covered, frame, frame);
    }
    XSubtractRegion(black, frame, black);
    if (!XEmptyRegion(black)) {
        XSetRegion(saver.display, saver.black, black);
        XFillRectangle(saver.display, saver.window, saver.black, 0, 0,
                       static_cast<unsigned>(saver.width), static_cast<unsigned>(saver.height));
    }
    XDestroyRegion(frame);
    XDestroyRegion(black);
    saver.blackStale = false;
}

void TakeEvent(XEvent& event) {
    if (event.type == ConfigureNotify && event.xconfigure.window == saver.window) {
        saver.width = event.xconfigure.width;
        saver.height = event.xconfigure.height;
        saver.layoutStale = true;
    } else if (event.type == Expose && event.xexpose.window == saver.window) {
        saver.blackStale = true;
    } else if (saver.monitorsKnown && IsMonitorChange(event, saver.monitorEvents)) {
        saver.layoutStale = true;
    } else if (event.type == DestroyNotify && event.xdestroywindow.window == saver.window) {
        saver.endRequested = true;
    } else if (event.type == ClientMessage && saver.deleteWindow != None &&
               event.xclient.window == saver.window &&
               event.xclient.message_type == saver.protocols &&
               static_cast<Atom>(event.xclient.data.l[0]) == saver.deleteWindow) {
        saver.endRequested = true;
    }
}

// OpenDisplay's work once the end signals are watched.
bool OpenSaverWindow(std::int32_t frameWidth, std::int32_t frameHeight) {
    saver.display = OpenX11Display("flyover-saver");
    if (saver.display == nullptr) {
        return false;
    }
    Display* d = saver.display;
    XSetErrorHandler(NoteRequestError);
    WatchConnectionLoss(d, connectionLost);
    saver.frameWidth = frameWidth;
    saver.frameHeight = frameHeight;
    switch (saver.target.window) {
        case SaverWindow::kGiven:
            saver.window = saver.target.windowId;
            break;
        case SaverWindow::kRoot:
            saver.window = DefaultRootWindow(d);
            break;
        case SaverWindow::kOwn:
            saver.window = CreateOwnWindow();
            break;
    }
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(d, saver.window, &attributes) == 0) {
        std::fprintf(stderr, "flyover-saver: the X display has no window 0x%lx\n",
                     static_cast<unsigned long>(saver.window));
        return false;
    }
    if (!HasFramebufferFormat(attributes)) {
        std::fputs("flyover-saver: the window is not 24-bit TrueColor\n", stderr);
        return false;
    }
    saver.visual = attributes.visual;
    saver.depth = attributes.depth;
    saver.width = attributes.width;
    saver.height = attributes.height;
    saver.root = attributes.root;
    if (saver.target.window == SaverWindow::kGiven && attributes.backing_store != NotUseful) {
        // NOTE: a daemon's window may keep a backing store, which has the server draw every
        // frame twice (into the store, then onto the screen); the frames cover it all anyway,
        // and the daemon destroys the window after the saver.
        XSetWindowAttributes changed{};
        changed.backing_store = NotUseful;
        XChangeWindowAttributes(d, saver.window, CWBackingStore, &changed);
    }
    // Only the window's own changes and the monitors': the keyboard and the mouse are the
    // daemon's.
    XSelectInput(d, saver.window, StructureNotifyMask | ExposureMask);
    saver.monitorsKnown = WatchMonitors(d, saver.root, saver.monitorEvents);
    saver.gc = XCreateGC(d, saver.window, 0, nullptr);
    XGCValues black{};
    black.foreground = kOpaqueBlack;
    saver.black = XCreateGC(d, saver.window, GCForeground, &black);
    int major = 0;
    int minor = 0;
    Bool pixmaps = False;
    saver.shmUsable = XShmQueryVersion(d, &major, &minor, &pixmaps) == True && pixmaps == True &&
                      XShmPixmapFormat(d) == ZPixmap;
    XSync(d, False);
    return true;
}

// PresentFrame's work while the server is waited on.
void DrawFrame(const std::uint32_t* framebuffer) {
    if (saver.layoutStale) {
        LayOutFrames();
        if (saver.layoutStale) {
            return;
        }
    }
    if (saver.blackStale) {
        PaintBlack();
    }
    DrawFrameRows(saver.rows, saver.window, saver.gc, framebuffer, saver.frameWidth,
                  saver.frameHeight);
}

}  // namespace

void ChooseSaverTarget(const SaverTarget& target) {
    saver.target = target;
}

// Each entry below asks the server only inside a server wait, so that an end signal ends the
// process even while the server does not answer.
bool OpenDisplay(std::int32_t, std::int32_t, std::int32_t frameWidth, std::int32_t frameHeight) {
    BeginServerWait();
    WatchEndSignals();
    const bool opened = OpenSaverWindow(frameWidth, frameHeight);
    EndServerWait();
    return opened;
}

void PresentFrame(const std::uint32_t* framebuffer) {
    if (connectionLost || saver.endRequested || !BeginServerWait()) {
        return;
    }
    DrawFrame(framebuffer);
    EndServerWait();
}

bool QuitRequested() {
    if (!BeginServerWait()) {
        return true;
    }
    while (!connectionLost && XEventsQueued(saver.display, QueuedAfterReading) > 0) {
        XEvent event;
        XNextEvent(saver.display, &event);
        TakeEvent(event);
    }
    EndServerWait();
    return saver.endRequested || connectionLost || EndSignalled();
}

std::uint32_t SteerKeysDown() {
    // A screensaver is watched, not steered.
    return 0;
}

void SleepUntilTick(std::uint32_t tick) {
    if (connectionLost || saver.endRequested || !BeginServerWait()) {
        return;
    }
    SleepUntilX11Input(saver.display, tick, EndSignalFd());
    EndServerWait();
}
