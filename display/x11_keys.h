// The Escape key as the whole X server sees it, kept up to date from XInput 2 raw key events.
#pragma once

#include <X11/Xlib.h>

struct EscapeWatch {
    int inputOpcode = 0;      // major opcode of the XInput extension
    bool isEscape[256] = {};  // keycodes whose unshifted symbol is Escape
    bool down[256] = {};      // keycodes down, as last reported
};

// Selects raw key events of every keyboard on the root window and seeds the key state from the
// server once; false, after one line on standard error, when the server lacks XInput 2.
bool StartEscapeWatch(Display* display, EscapeWatch& watch);

// Takes in every event already received or readable without blocking, then tells whether an
// Escape key is down.
bool PollEscape(Display* display, EscapeWatch& watch);
