// The platform contract of the Linux screensaver: the flight drawn, scaled, into a window that a
// screensaver daemon hands it (or the root window, or a window of its own), a sleep between
// frames, and the ways it is told to end. The tick is display/display.h's ReadTick.
#pragma once

#include <cstdint>
#include <string>

// Which window the frames go to.
enum class SaverWindow { kOwn, kGiven, kRoot };

struct SaverTarget {
    SaverWindow window = SaverWindow::kOwn;
    std::uint32_t windowId = 0;  // the X window, for kGiven
    bool fit = false;            // the largest whole factor that fits, instead of covering
};

// From here on SIGTERM and SIGINT end the saver (SaverEndRequested); then connects to the X
// server, takes the target window, follows its size and prepares presentation of frames of
// frameWidth x frameHeight. Returns false, having said why in one line on standard error, when
// there is no display or no usable window.
bool OpenSaverDisplay(const SaverTarget& target, std::int32_t frameWidth, std::int32_t frameHeight);

// Shows the whole framebuffer (bottom row first) scaled to the window's size as it is now.
void PresentSaverFrame(const std::uint32_t* framebuffer);

// True from the moment the saver is to end: SIGTERM or SIGINT came, the X server went away, the
// window was destroyed, or its own window was closed.
bool SaverEndRequested();

// Sleeps until ReadTick() reaches `tick`, or less when a signal or an X event arrives first.
void SleepUntilTick(std::uint32_t tick);

// The directory that holds the running program's file, without a trailing slash; empty when it
// cannot be told.
std::string ProgramDirectory();
