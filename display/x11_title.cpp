// The title set on the program's and the screensaver's own X windows.
#include "display/x11_title.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace {

constexpr char kTitle[] = "flyover";
constexpr const char* kUtf8Properties[] = {"_NET_WM_NAME", "_NET_WM_ICON_NAME"};

}  // namespace

void SetWindowTitle(Display* display, Window window) {
    auto* const text = reinterpret_cast<unsigned char*>(const_cast<char*>(kTitle));
    constexpr int kLength = sizeof kTitle - 1;
    XTextProperty name{text, XA_STRING, 8, kLength};
    XSetWMName(display, window, &name);
    XSetWMIconName(display, window, &name);
    // NOTE: the atoms are interned, not merely looked up, so the properties can be set before any
    // manager that reads them has started.
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    for (const char* property : kUtf8Properties) {
        XChangeProperty(display, window, XInternAtom(display, property, False), utf8, 8,
                        PropModeReplace, text, kLength);
    }
}
