// The Linux screensaver's side of the display contract (display/display.h): the flight drawn,
// scaled, into a window that a screensaver daemon hands it (or the root window, or a window of its
// own), and a sleep between frames. OpenDisplay takes the frame's size and ignores the position;
// from its call on SIGTERM, SIGINT and SIGHUP end the saver with exit code 0, 50 ms later at the
// latest should the X server not answer, and QuitRequested is true once a signal came, the X
// server went away, the window was destroyed or its own window was closed. PresentFrame draws the
// frame on each monitor that the window spans, scaled to the monitor's part of the window, as the
// window and the monitors are then; SleepUntilTick ends early on a signal or an X event.
#pragma once

#include <cstdint>

// Which window the frames go to.
enum class SaverWindow { kOwn, kGiven, kRoot };

struct SaverTarget {
    SaverWindow window = SaverWindow::kOwn;
    std::uint32_t windowId = 0;  // the X window, for kGiven
    bool fit = false;            // the largest whole factor that fits, instead of covering
};

// Chooses, before OpenDisplay, the window the frames go to and how they are scaled.
void ChooseSaverTarget(const SaverTarget& target);
