// The title set on the program's and the screensaver's own X windows.
#include "display/x11_title.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstring>

namespace {

constexpr char kTitle[] = "flyover";
constexpr char kSteeredLatin1[] = "flyover - steering";
constexpr char kSteeredUtf8[] = "flyover \u2014 steering";
constexpr const char* kUtf8Properties[] = {"_NET_WM_NAME", "_NET_WM_ICON_NAME"};

unsigned char* Bytes(const char* text) {
    return reinterpret_cast<unsigned char*>(const_cast<char*>(text));
}

// Sets the titles: `latin1` as STRING, `utf8` in the managers' UTF-8 properties.
void SetTitles(Display* display, Window window, const char* latin1, const char* utf8) {
    XTextProperty name{Bytes(latin1), XA_STRING, 8, std::strlen(latin1)};
    XSetWMName(display, window, &name);
    XSetWMIconName(display, window, &name);
    // NOTE: the atoms are interned, not merely looked up, so the properties can be set before any
    // manager that reads them has started.
    const Atom utf8Type = XInternAtom(display, "UTF8_STRING", False);
    for (const char* property : kUtf8Properties) {
        XChangeProperty(display, window, XInternAtom(display, property, False), utf8Type, 8,
                        PropModeReplace, Bytes(utf8), static_cast<int>(std::strlen(utf8)));
    }
}

}  // namespace

void SetWindowTitle(Display* display, Window window) {
    SetTitles(display, window, kTitle, kTitle);
}

void SetSteeredWindowTitle(Display* display, Window window) {
    SetTitles(display, window, kSteeredLatin1, kSteeredUtf8);
}
