// Rendering a capture's frames, in parallel, handed out in frame order.
#pragma once

#include <cstdint>

#include "render/camera.h"
#include "render/frame.h"
#include "render/march.h"
#include "terrain/map.h"
#include "tools/capture/frame_colour.h"

#ifdef FLYOVER_CAPTURE_THREADS
#include <thread>
#endif

// The most frames rendered in parallel.
inline constexpr std::uint32_t kMaxJobs = 256;

// Where each frame's camera, already moved on, and view angles come from when not from the
// automatic flight: called once a frame, in frame order.
struct FrameSource {
    void (*next)(void* context, CameraState& camera, ViewAngles& angles) = nullptr;
    void* context = nullptr;
};

// The frames a capture renders: the terrain, the march, where the camera starts and the schedule,
// or the source that gives each frame's camera and angles in their place.
struct FrameSequence {
    const HeightMap* heightMap;
    MarchFn march;
    CameraState camera;  // as it stands before frame 1
    std::int32_t startMs;
    std::uint32_t intervalMs;
    std::uint32_t frames;  // 1 or more
    FrameSource source;    // when `next` is set, the camera, start and interval are unused
    FrameColour colour;    // what the frames are written in
};

// Receives frame `frame`'s framebuffer (kFramePixels words, bottom row first); false stops the
// capture.
using FrameSink = bool (*)(void* context, std::uint32_t frame, const std::uint32_t* framebuffer);

// Renders frames 1 to run.frames on up to `jobs` threads and passes each to `sink` on the calling
// thread, in frame order; the frames are the same for every `jobs`. Threads the system cannot
// start leave their frames to those that did, or to the calling thread when none did. Returns
// false when the sink stopped the capture.
bool RenderFrames(const FrameSequence& run, std::uint32_t jobs, FrameSink sink, void* context);

#ifdef FLYOVER_CAPTURE_THREADS
// How the worker threads are started: `start` makes `thread` run work(argument) and returns
// false, leaving `thread` empty, when the thread cannot be started.
struct ThreadStarter {
    bool (*start)(void* self, std::thread& thread, void (*work)(void*), void* argument);
    void* self;
};

// RenderFrames with each worker thread started by `starter`.
bool RenderFramesStartingWith(const FrameSequence& run, std::uint32_t jobs, FrameSink sink,
                              void* context, ThreadStarter starter);
#endif

// The default job count: the number of hardware threads (1 when this build has no threads).
std::uint32_t DefaultJobs();
