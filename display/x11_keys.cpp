// Escape as the whole X server sees it, from XInput 2 raw key events.
#include "display/x11_keys.h"

#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

#include <cstdio>

namespace {

void FindEscapeKeycodes(Display* display, EscapeWatch& watch) {
    KeyboardSymbols symbols;
    ReadKeyboardSymbols(display, symbols);
    for (int keycode = 0; keycode < 256; ++keycode) {
        watch.isEscape[keycode] = symbols.levels[keycode][0] == XK_Escape;
    }
}

}  // namespace

void ReadKeyboardSymbols(Display* display, KeyboardSymbols& symbols) {
    int minKeycode = 0;
    int maxKeycode = 0;
    XDisplayKeycodes(display, &minKeycode, &maxKeycode);
    int perKeycode = 0;
    KeySym* mapping = XGetKeyboardMapping(display, static_cast<KeyCode>(minKeycode),
                                          maxKeycode - minKeycode + 1, &perKeycode);
    for (int keycode = 0; keycode < 256; ++keycode) {
        for (int level = 0; level < 2; ++level) {
            const bool mapped = mapping != nullptr && keycode >= minKeycode &&
                                keycode <= maxKeycode && level < perKeycode;
            symbols.levels[keycode][level] =
                mapped ? mapping[(keycode - minKeycode) * perKeycode + level] : NoSymbol;
        }
    }
    XFree(mapping);
}

void TakeKeyEvent(Display* display, EscapeWatch& watch, XEvent& event) {
    if (event.type == MappingNotify) {
        XRefreshKeyboardMapping(&event.xmapping);
        if (event.xmapping.request == MappingKeyboard) {
            FindEscapeKeycodes(display, watch);
        }
        return;
    }
    if (event.type != GenericEvent || event.xcookie.extension != watch.inputOpcode ||
        !XGetEventData(display, &event.xcookie)) {
        return;
    }
    const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
    if ((event.xcookie.evtype == XI_RawKeyPress || event.xcookie.evtype == XI_RawKeyRelease) &&
        raw->detail >= 0 && raw->detail < 256) {
        watch.down[raw->detail] = event.xcookie.evtype == XI_RawKeyPress;
    }
    XFreeEventData(display, &event.xcookie);
}

bool StartEscapeWatch(Display* display, EscapeWatch& watch) {
    int firstEvent = 0;
    int firstError = 0;
    // NOTE: raw events reach every client whatever the focus and, from version 2.1 on, even while
    // another client grabs the keyboard; version 2.0 would still see them outside grabs.
    int major = 2;
    int minor = 2;
    if (!XQueryExtension(display, "XInputExtension", &watch.inputOpcode, &firstEvent,
                         &firstError) ||
        XIQueryVersion(display, &major, &minor) != Success || major < 2) {
        std::fputs("flyover: the X server has no XInput 2 extension to read the keyboard\n",
                   stderr);
        return false;
    }
    FindEscapeKeycodes(display, watch);

    unsigned char mask[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(mask, XI_RawKeyPress);
    XISetMask(mask, XI_RawKeyRelease);
    XIEventMask eventMask{XIAllMasterDevices, static_cast<int>(sizeof mask), mask};
    XISelectEvents(display, DefaultRootWindow(display), &eventMask, 1);

    // The selection is made before the state is read, so every change after the reading comes
    // in as an event and a key already held at start counts from the first poll on.
    char keys[32] = {};
    XQueryKeymap(display, keys);
    for (int keycode = 0; keycode < 256; ++keycode) {
        watch.down[keycode] = (keys[keycode / 8] >> (keycode % 8)) & 1;
    }
    return true;
}

bool EscapeHeld(const EscapeWatch& watch) {
    for (int keycode = 0; keycode < 256; ++keycode) {
        if (watch.isEscape[keycode] && watch.down[keycode]) {
            return true;
        }
    }
    return false;
}
