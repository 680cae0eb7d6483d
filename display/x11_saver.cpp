// The X11 backend of display/x11_saver.h: the frames scaled on this side and sent whole, through
// shared memory (MIT-SHM) where the server accepts it.
#include "display/x11_saver.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "display/display.h"
#include "display/frame_blit.h"
#include "display/frame_scale.h"
#include "display/posix_tick.h"
#include "display/x11_connection.h"
#include "display/x11_title.h"

namespace {

// The saver's own window, when it is given none: twice the frame each way.
constexpr int kOwnWindowSize = 512;

struct SaverDisplay {
    Display* display = nullptr;
    Window window = None;
    Atom protocols = None;  // WM_PROTOCOLS and WM_DELETE_WINDOW, for the saver's own window
    Atom deleteWindow = None;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    std::int32_t frameWidth = 0;
    std::int32_t frameHeight = 0;
    SaverTarget target;  // chosen before OpenDisplay
    int width = 0;       // the window's size as last reported
    int height = 0;
    FrameScale scale{};
    XImage* image = nullptr;  // window-sized once a frame has been shown at the current size
    XShmSegmentInfo shm{};
    bool shmUsable = false;  // the server has the extension and has not refused a segment
    bool imageShared = false;
    int signalFd = -1;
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

void ReleaseImage() {
    if (saver.image == nullptr) {
        return;
    }
    if (saver.imageShared) {
        XShmDetach(saver.display, &saver.shm);
        XSync(saver.display, False);
        shmdt(saver.shm.shmaddr);
        saver.image->data = nullptr;  // not XDestroyImage's to free
    }
    XDestroyImage(saver.image);
    saver.image = nullptr;
    saver.imageShared = false;
}

// A window-sized image in a shared segment that the server has attached; null when refused.
XImage* CreateSharedImage() {
    Display* d = saver.display;
    XImage* image = XShmCreateImage(d, saver.visual, static_cast<unsigned>(saver.depth), ZPixmap,
                                    nullptr, &saver.shm, static_cast<unsigned>(saver.width),
                                    static_cast<unsigned>(saver.height));
    if (image == nullptr) {
        return nullptr;
    }
    const std::size_t bytes = static_cast<std::size_t>(image->bytes_per_line) * image->height;
    saver.shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    void* address = saver.shm.shmid >= 0 ? shmat(saver.shm.shmid, nullptr, 0) : nullptr;
    bool attached = false;
    if (address != nullptr && address != reinterpret_cast<void*>(-1)) {
        saver.shm.shmaddr = image->data = static_cast<char*>(address);
        saver.shm.readOnly = True;
        requestFailed = false;
        XShmAttach(d, &saver.shm);
        XSync(d, False);
        attached = !requestFailed && !connectionLost;
        if (!attached) {
            shmdt(address);
        }
    }
    if (saver.shm.shmid >= 0) {
        // Marked for removal at once: the segment goes when the last of the two detaches.
        shmctl(saver.shm.shmid, IPC_RMID, nullptr);
    }
    if (!attached) {
        image->data = nullptr;
        XDestroyImage(image);
        return nullptr;
    }
    return image;
}

// A window-sized image in this process's memory, for servers that take no shared segment.
XImage* CreatePlainImage() {
    const std::size_t bytes = static_cast<std::size_t>(saver.width) * saver.height * 4;
    char* data = static_cast<char*>(std::malloc(bytes));
    if (data == nullptr) {
        return nullptr;
    }
    XImage* image = XCreateImage(saver.display, saver.visual, static_cast<unsigned>(saver.depth),
                                 ZPixmap, 0, data, static_cast<unsigned>(saver.width),
                                 static_cast<unsigned>(saver.height), 32, saver.width * 4);
    if (image == nullptr) {
        std::free(data);
        return nullptr;
    }
    // The words are in this machine's byte order; Xlib converts for a server of the other order.
    image->byte_order = LSBFirst;
    return image;
}

// Makes the image and the frame's placement match the window's current size.
void FitImageToWindow() {
    if (saver.image != nullptr && saver.image->width == saver.width &&
        saver.image->height == saver.height) {
        return;
    }
    ReleaseImage();
    saver.scale =
        saver.target.fit
            ? ScaleToFit(saver.width, saver.height, saver.frameWidth, saver.frameHeight)
            : ScaleToCover(saver.width, saver.height, saver.frameWidth, saver.frameHeight);
    if (saver.shmUsable) {
        saver.image = CreateSharedImage();
        saver.imageShared = saver.image != nullptr;
        // NOTE: a server on another machine, or one kept from this process's memory, refuses
        // the segment; plain requests serve from then on.
        saver.shmUsable = saver.imageShared;
    }
    if (saver.image == nullptr && !connectionLost) {
        saver.image = CreatePlainImage();
    }
}

void TakeEvent(const XEvent& event) {
    if (event.type == ConfigureNotify && event.xconfigure.window == saver.window) {
        saver.width = event.xconfigure.width;
        saver.height = event.xconfigure.height;
    } else if (event.type == DestroyNotify && event.xdestroywindow.window == saver.window) {
        saver.endRequested = true;
    } else if (event.type == ClientMessage && saver.deleteWindow != None &&
               event.xclient.window == saver.window &&
               event.xclient.message_type == saver.protocols &&
               static_cast<Atom>(event.xclient.data.l[0]) == saver.deleteWindow) {
        saver.endRequested = true;
    }
}

}  // namespace

void ChooseSaverTarget(const SaverTarget& target) {
    saver.target = target;
}

bool OpenDisplay(std::int32_t, std::int32_t, std::int32_t frameWidth, std::int32_t frameHeight) {
    // Blocked, the two signals wait for QuitRequested to read them from the descriptor.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    saver.signalFd = signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);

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
    // Only the window's own changes: the keyboard and the mouse are the daemon's.
    XSelectInput(d, saver.window, StructureNotifyMask);
    saver.gc = XCreateGC(d, saver.window, 0, nullptr);
    saver.shmUsable = XShmQueryExtension(d) == True;
    XSync(d, False);
    return true;
}

void PresentFrame(const std::uint32_t* framebuffer) {
    if (connectionLost || saver.endRequested) {
        return;
    }
    FitImageToWindow();
    XImage* image = saver.image;
    if (image == nullptr) {
        return;
    }
    BlitScaledFrame(framebuffer, saver.frameWidth, saver.frameHeight, saver.scale,
                    reinterpret_cast<std::uint32_t*>(image->data), image->width, image->height,
                    image->bytes_per_line / 4);
    const auto width = static_cast<unsigned>(image->width);
    const auto height = static_cast<unsigned>(image->height);
    if (saver.imageShared) {
        XShmPutImage(saver.display, saver.window, saver.gc, image, 0, 0, 0, 0, width, height,
                     False);
        // The server reads the segment while it draws: the next frame waits until it has.
        XSync(saver.display, False);
    } else {
        XPutImage(saver.display, saver.window, saver.gc, image, 0, 0, 0, 0, width, height);
        XFlush(saver.display);
    }
}

bool QuitRequested() {
    signalfd_siginfo signal{};
    while (saver.signalFd >= 0 && read(saver.signalFd, &signal, sizeof signal) == sizeof signal) {
        saver.endRequested = true;
    }
    while (!connectionLost && XEventsQueued(saver.display, QueuedAfterReading) > 0) {
        XEvent event;
        XNextEvent(saver.display, &event);
        TakeEvent(event);
    }
    return saver.endRequested || connectionLost;
}

void SleepUntilTick(std::uint32_t tick) {
    if (connectionLost || saver.endRequested) {
        return;
    }
    // Events already read from the connection would not wake the poll.
    XFlush(saver.display);
    if (XEventsQueued(saver.display, QueuedAlready) > 0) {
        return;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const auto remaining = static_cast<std::int32_t>(tick - TickAt(now));
    if (remaining <= 0) {
        return;
    }
    // To the very millisecond boundary at which the tick becomes `tick`.
    const long long nanoseconds = remaining * 1000000LL - now.tv_nsec % 1000000;
    const timespec timeout{static_cast<time_t>(nanoseconds / 1000000000LL),
                           static_cast<long>(nanoseconds % 1000000000LL)};
    pollfd watched[2] = {{ConnectionNumber(saver.display), POLLIN, 0}, {saver.signalFd, POLLIN, 0}};
    ppoll(watched, 2, &timeout, nullptr);
}
