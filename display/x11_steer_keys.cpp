// The steering keys from the key and focus events of the program's own X window.
#include "display/x11_steer_keys.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <iterator>

#include "display/display.h"
#include "display/x11_keys.h"

namespace {

struct SymbolKey {
    KeySym symbol;
    std::uint32_t key;
};

// A keycode stands for a steering key when its first or its shifted symbol is one of these: the
// key that types '+' counts with or without Shift (on a US keyboard the '=' key), and so does the
// one that types '-'.
constexpr SymbolKey kSymbolKeys[] = {
    {XK_Left, kKeyLeft},          {XK_a, kKeyLeft},
    {XK_Right, kKeyRight},        {XK_d, kKeyRight},
    {XK_Up, kKeyClimb},           {XK_w, kKeyClimb},
    {XK_Down, kKeyDive},          {XK_s, kKeyDive},
    {XK_Page_Up, kKeyLookUp},     {XK_e, kKeyLookUp},
    {XK_Page_Down, kKeyLookDown}, {XK_q, kKeyLookDown},
    {XK_plus, kKeyFaster},        {XK_KP_Add, kKeyFaster},
    {XK_minus, kKeySlower},       {XK_KP_Subtract, kKeySlower},
    {XK_space, kKeyAutomatic},
};

std::uint32_t KeyOfSymbol(KeySym symbol) {
    // Letters are matched in lower case, whichever case the mapping lists.
    KeySym lower = symbol;
    KeySym upper = symbol;
    XConvertCase(symbol, &lower, &upper);
    for (const SymbolKey& entry : kSymbolKeys) {
        if (entry.symbol == lower) {
            return entry.key;
        }
    }
    return 0;
}

void LetGoOfAll(SteerKeyWatch& watch) {
    std::fill(std::begin(watch.held), std::end(watch.held), false);
}

void MapSteerKeycodes(Display* display, SteerKeyWatch& watch) {
    KeyboardSymbols symbols;
    ReadKeyboardSymbols(display, symbols);
    for (int keycode = 0; keycode < 256; ++keycode) {
        watch.keyBits[keycode] =
            KeyOfSymbol(symbols.levels[keycode][0]) | KeyOfSymbol(symbols.levels[keycode][1]);
    }
    LetGoOfAll(watch);
}

// Whether the release `event` is half of an auto-repeat: the press that follows it at once, for
// the same key at the same time, is already queued.
bool RepeatRelease(Display* display, const XKeyEvent& event) {
    if (XEventsQueued(display, QueuedAfterReading) == 0) {
        return false;
    }
    XEvent next;
    XPeekEvent(display, &next);
    return next.type == KeyPress && next.xkey.window == event.window &&
           next.xkey.keycode == event.keycode && next.xkey.time == event.time;
}

}  // namespace

void StartSteerKeyWatch(Display* display, Window window, SteerKeyWatch& watch) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    XSelectInput(display, window,
                 attributes.your_event_mask | KeyPressMask | KeyReleaseMask | FocusChangeMask);
    // NOTE: X repeats a held key as a release and a press; where the server can, it sends the
    // presses alone, and RepeatRelease catches the pairs of a server that cannot.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(display, True, &supported);
    MapSteerKeycodes(display, watch);
}

void TakeSteerKeyEvent(Display* display, SteerKeyWatch& watch, const XEvent& event) {
    switch (event.type) {
        case MappingNotify:
            if (event.xmapping.request == MappingKeyboard) {
                MapSteerKeycodes(display, watch);
            }
            break;
        case KeyPress:
            watch.held[event.xkey.keycode & 0xFF] = true;
            break;
        case KeyRelease:
            if (!RepeatRelease(display, event.xkey)) {
                watch.held[event.xkey.keycode & 0xFF] = false;
            }
            break;
        case FocusOut:
            // Keys released elsewhere are never reported here.
            LetGoOfAll(watch);
            break;
        default:
            break;
    }
}

std::uint32_t SteerKeysHeld(const SteerKeyWatch& watch) {
    std::uint32_t mask = 0;
    for (int keycode = 0; keycode < 256; ++keycode) {
        mask |= watch.held[keycode] ? watch.keyBits[keycode] : 0;
    }
    return mask;
}
