// The Windows screensaver's side of the display contract (display/display.h): which window the
// frames go to and how they are scaled. OpenDisplay takes the frame's size and ignores the
// position; QuitRequested answers the window's messages and is true once the saver is to end;
// SleepUntilTick also ends when a message arrives for the saver's window.
#pragma once

#include <cstdint>

// Where the frames go and how they are scaled.
struct SaverTarget {
    std::uint32_t preview = 0;  // the preview window's handle; 0 for full screen
    bool fit = false;           // the largest whole factor that fits, instead of covering
};

// Chooses, before OpenDisplay, the saver's window: full screen over every monitor when
// `target.preview` is 0, one frame on each monitor, ending on any key, a mouse button or wheel, a
// mouse move of more than a few pixels or a close; otherwise a child window filling the preview
// window, ending when that goes away. Each frame covers its monitor or window by the smallest
// whole factor, or with `target.fit` fits in it by the largest, centred on black.
void ChooseSaverTarget(const SaverTarget& target);
