// The Escape key as the whole X server sees it, kept up to date from XInput 2 raw key events.
#pragma once

#include <X11/Xlib.h>

struct EscapeWatch {
    int inputOpcode = 0;      // major opcode of the XInput extension
    bool isEscape[256] = {};  // keycodes whose unshifted symbol is Escape
    bool down[256] = {};      // keycodes down, as last reported
};

// The first two symbols (unshifted and shifted) of every keycode, NoSymbol where it has none.
struct KeyboardSymbols {
    KeySym levels[256][2];
};

// Reads the server's keyboard mapping into `symbols`.
void ReadKeyboardSymbols(Display* display, KeyboardSymbols& symbols);

// Selects raw key events of every keyboard on the root window and seeds the key state from the
// server once; false, after one line on standard error, when the server lacks XInput 2.
bool StartEscapeWatch(Display* display, EscapeWatch& watch);

// Follows the keyboard from one event of the connection; other events are left alone.
void TakeKeyEvent(Display* display, EscapeWatch& watch, XEvent& event);

// True while an Escape key is down, as the events taken in so far tell.
bool EscapeHeld(const EscapeWatch& watch);
