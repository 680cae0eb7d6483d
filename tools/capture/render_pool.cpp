// A capture's frames rendered on threads and handed to the sink in frame order.
#include "tools/capture/render_pool.h"

#include <algorithm>
#include <vector>

#include "render/render_frame.h"
#include "tools/capture/frame_schedule.h"

#ifdef FLYOVER_CAPTURE_THREADS
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#endif

namespace {

// Where frame `frame` is seen from: the source's next camera and angles, or the automatic flight's
// camera moved on from `camera` (which keeps it) with the schedule's time.
void NextView(const FrameSequence& run, std::uint32_t frame, CameraState& camera, CameraState& view,
              ViewAngles& angles) {
    if (run.source.next != nullptr) {
        run.source.next(run.source.context, view, angles);
        return;
    }
    angles = AdvanceCamera(camera, FrameElapsedMs(run.startMs, run.intervalMs, frame));
    view = camera;
}

bool RenderInOrder(const FrameSequence& run, FrameSink sink, void* context) {
    std::vector<ViewRay> viewRays(kFramePixels);
    std::vector<std::uint32_t> framebuffer(kFramePixels);
    RenderState state(viewRays.data(), *run.heightMap, run.march);
    ColourBuffers colourBuffers;
    CameraState camera = run.camera;
    for (std::uint32_t frame = 1; frame <= run.frames; ++frame) {
        ViewAngles angles{};
        NextView(run, frame, camera, state.camera, angles);
        DrawCaptureFrame(state, angles, run.colour, colourBuffers, framebuffer.data());
        if (!sink(context, frame, framebuffer.data())) {
            return false;
        }
    }
    return true;
}

#ifdef FLYOVER_CAPTURE_THREADS

// Frame f is rendered into slot f % slots.size(), which is free once frame f - slots.size() has
// been handed to the sink.
struct Pool {
    const FrameSequence* run;
    std::mutex mutex;
    std::condition_variable slotFreed;
    std::condition_variable frameReady;
    CameraState nextCamera;
    std::uint64_t nextFrame = 1;
    std::uint64_t handedOut = 0;  // frames 1..handedOut have been passed to the sink
    bool stop = false;
    std::vector<std::vector<std::uint32_t>> slots;
    std::vector<char> ready;
};

void Work(void* argument) {
    Pool& pool = *static_cast<Pool*>(argument);
    const FrameSequence& run = *pool.run;
    std::vector<ViewRay> viewRays(kFramePixels);
    RenderState state(viewRays.data(), *run.heightMap, run.march);
    ColourBuffers colourBuffers;
    const std::uint64_t slotCount = pool.slots.size();

    std::unique_lock lock(pool.mutex);
    while (!pool.stop && pool.nextFrame <= run.frames) {
        const std::uint64_t frame = pool.nextFrame++;
        // Each frame's camera follows from the one before it, so it is handed out in order.
        ViewAngles angles{};
        NextView(run, static_cast<std::uint32_t>(frame), pool.nextCamera, state.camera, angles);
        pool.slotFreed.wait(lock, [&] { return pool.stop || pool.handedOut + slotCount >= frame; });
        if (pool.stop) {
            return;
        }
        const auto slot = static_cast<std::size_t>(frame % slotCount);
        lock.unlock();
        DrawCaptureFrame(state, angles, run.colour, colourBuffers, pool.slots[slot].data());
        lock.lock();
        pool.ready[slot] = 1;
        pool.frameReady.notify_all();
    }
}

// NOTE: std::thread throws std::system_error when the system has no thread to give (a process
// limit, no memory for a stack); that is a false here rather than the end of the capture.
bool StartStandardThread(void*, std::thread& thread, void (*work)(void*), void* argument) {
    try {
        thread = std::thread(work, argument);
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

bool RenderInParallel(const FrameSequence& run, std::uint32_t workers, FrameSink sink,
                      void* context, ThreadStarter starter) {
    Pool pool;
    pool.run = &run;
    pool.nextCamera = run.camera;
    // Two slots per worker keep every worker busy while the sink takes the oldest frame.
    pool.slots.assign(2 * workers, std::vector<std::uint32_t>(kFramePixels));
    pool.ready.assign(pool.slots.size(), 0);

    // The threads that start share the frames; with none, the calling thread draws them all.
    std::vector<std::thread> threads(workers);
    std::uint32_t started = 0;
    while (started < workers && starter.start(starter.self, threads[started], Work, &pool)) {
        ++started;
    }
    threads.resize(started);
    if (started == 0) {
        return RenderInOrder(run, sink, context);
    }

    bool completed = true;
    for (std::uint32_t frame = 1; frame <= run.frames; ++frame) {
        const std::size_t slot = frame % pool.slots.size();
        std::unique_lock lock(pool.mutex);
        pool.frameReady.wait(lock, [&] { return pool.ready[slot] != 0; });
        lock.unlock();
        const bool accepted = sink(context, frame, pool.slots[slot].data());
        lock.lock();
        pool.ready[slot] = 0;
        pool.handedOut = frame;
        if (!accepted) {
            pool.stop = true;
            completed = false;
        }
        pool.slotFreed.notify_all();
        if (!accepted) {
            break;
        }
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    return completed;
}

#endif

}  // namespace

#ifdef FLYOVER_CAPTURE_THREADS
bool RenderFramesStartingWith(const FrameSequence& run, std::uint32_t jobs, FrameSink sink,
                              void* context, ThreadStarter starter) {
    const std::uint32_t workers = std::min({jobs, run.frames, kMaxJobs});
    if (workers > 1) {
        return RenderInParallel(run, workers, sink, context, starter);
    }
    return RenderInOrder(run, sink, context);
}
#endif

bool RenderFrames(const FrameSequence& run, std::uint32_t jobs, FrameSink sink, void* context) {
#ifdef FLYOVER_CAPTURE_THREADS
    return RenderFramesStartingWith(run, jobs, sink, context, {StartStandardThread, nullptr});
#else
    (void)jobs;
    return RenderInOrder(run, sink, context);
#endif
}

std::uint32_t DefaultJobs() {
#ifdef FLYOVER_CAPTURE_THREADS
    return std::clamp(std::thread::hardware_concurrency(), 1u, kMaxJobs);
#else
    // NOTE: the mingw-w64 toolchain with the win32 thread model has no std::thread; such a build
    // renders on the calling thread, which gives the same frames.
    return 1;
#endif
}
