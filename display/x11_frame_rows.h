// The rows of a frame laid out on a window's monitors, one X pixmap each, and the tiled fills
// that have the server repeat each row down its block: the module sends a frame row once, not
// once per window row it fills.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstddef>
#include <cstdint>

#include "display/frame_blit.h"
#include "display/monitor_layout.h"

struct FrameRows {
    Display* display = nullptr;
    int bandCount = 0;
    FrameBand bands[kMaxMonitors]{};
    std::uint32_t* words = nullptr;  // every band's rows, one band after the other
    std::size_t firstWord[kMaxMonitors]{};
    XShmSegmentInfo shm{};
    bool shared = false;             // the words are a segment that the server has attached
    XImage* images[kMaxMonitors]{};  // each band as an image, to send its rows when not shared
    std::size_t rowCount = 0;        // the rows of every band
    Pixmap* pixmaps = nullptr;       // one per band row, the bands in order
    GC* fills = nullptr;             // one per band row, tiled with its pixmap
};

// Makes the rows of `count` bands for `window` (of `visual` and `depth`, 32 bits a pixel): in a
// shared segment when `tryShared` and the server attaches it, else in this process's memory.
// `refused` is the flag that the connection's error handler sets. False when memory runs out.
bool MakeFrameRows(FrameRows& rows, Display* display, Window window, Visual* visual, int depth,
                   const FrameBand* bands, int count, bool tryShared, bool& refused);

// Frees the pixmaps, the fills and the memory of the rows; leaves them empty.
void ReleaseFrameRows(FrameRows& rows);

// Draws the frame (frameWidth x frameHeight words, bottom row first) into `window`: each band
// row filled from it, sent when not shared (through `copy`, a plain GC of the window's depth),
// then repeated down its block. Returns once the server has read the rows.
void DrawFrameRows(FrameRows& rows, Window window, GC copy, const std::uint32_t* frame,
                   std::int32_t frameWidth, std::int32_t frameHeight);
