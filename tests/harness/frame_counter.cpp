// Counts the frames shown in another client's window by the damage they do to it: every
// presentation repaints the whole window, so the area repainted over the window's own area is
// the number of frames, however the drawing is split into requests.
// Usage: x11_frame_counter WINDOW-ID FILE
// Rewrites FILE every 100 ms with the frames counted so far (a rename, so a reader never sees
// half a line), and ends with code 0 when the window is destroyed.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

constexpr int kWriteIntervalMs = 100;

long MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

bool WriteCount(const std::string& path, double frames) {
    const std::string partial = path + ".partial";
    std::FILE* file = std::fopen(partial.c_str(), "w");
    if (file == nullptr) {
        return false;
    }
    // A frame in progress is not counted yet; the epsilon absorbs the sum's rounding.
    std::fprintf(file, "%.0f\n", std::floor(frames + 1e-6));
    return std::fclose(file) == 0 && std::rename(partial.c_str(), path.c_str()) == 0;
}

// The part of `area` that lies inside a window of width x height, in pixels.
double VisiblePixels(const XRectangle& area, int width, int height) {
    const int left = std::max(0, static_cast<int>(area.x));
    const int top = std::max(0, static_cast<int>(area.y));
    const int right = std::min(width, area.x + area.width);
    const int bottom = std::min(height, area.y + area.height);
    return right > left && bottom > top ? static_cast<double>(right - left) * (bottom - top) : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: x11_frame_counter WINDOW-ID FILE\n", stderr);
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const std::string path = argv[2];
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("x11_frame_counter: cannot open the X display\n", stderr);
        return 1;
    }
    int damageEvent = 0;
    int damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fputs("x11_frame_counter: the X server has no DAMAGE extension\n", stderr);
        return 1;
    }
    XSelectInput(display, window, StructureNotifyMask);
    // Raw rectangles: one event for each drawing request, with the area it covered.
    XDamageCreate(display, window, XDamageReportRawRectangles);
    XSync(display, False);

    double frames = 0;
    long lastWrite = MonotonicMs() - kWriteIntervalMs;
    bool open = true;
    while (open) {
        while (open && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == damageEvent + XDamageNotify) {
                // The geometry is the window's own at the time of the drawing.
                const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
                const int width = damage.geometry.width;
                const int height = damage.geometry.height;
                if (width > 0 && height > 0) {
                    frames += VisiblePixels(damage.area, width, height) / (double(width) * height);
                }
            } else if (event.type == DestroyNotify) {
                open = false;
            }
        }
        const long now = MonotonicMs();
        if (!open || now - lastWrite >= kWriteIntervalMs) {
            if (!WriteCount(path, frames)) {
                std::fprintf(stderr, "x11_frame_counter: cannot write %s\n", path.c_str());
                return 1;
            }
            lastWrite = now;
        }
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        if (open) {
            poll(&connection, 1, static_cast<int>(kWriteIntervalMs - (now - lastWrite)));
        }
    }
    return 0;
}
