// flyover-capture's run: options, the flight, every output begun, written and committed together.
#include "tools/capture/capture_run.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "render/flight.h"
#include "render/march_table.h"
#include "terrain/detail_image.h"
#include "tools/capture/capture_options.h"
#include "tools/capture/frame_colour.h"
#include "tools/capture/frame_schedule.h"
#include "tools/capture/progress.h"
#include "tools/capture/raw_writer.h"
#include "tools/capture/render_pool.h"
#include "tools/capture/replay.h"
#include "tools/capture/y4m_writer.h"
#include "tools/common/output_file.h"
#include "tools/common/record_file.h"
#ifdef FLYOVER_CAPTURE_PNG
#include "tools/capture/png_writer.h"
#endif
#ifdef FLYOVER_CAPTURE_WEBP
#include "tools/capture/webp_writer.h"
#endif

namespace {

// The state shared by the begin, write, commit and discard steps. An output counts as in use when
// its stream is open or, for PNG, when its directory is set. `error` lives here because
// WriteFrame, called back by RenderFrames, has no parameter for it.
struct Outputs {
    RawStream raw;
    Y4mStream y4m;
#ifdef FLYOVER_CAPTURE_PNG
    PngSequence png;
#endif
#ifdef FLYOVER_CAPTURE_WEBP
    WebpAnimation webp;
#endif
    Progress progress;
    std::string error;
};

// Two outputs on one file would overwrite each other, or interleave on one open file.
bool CheckDistinct(const CaptureOptions& options, std::FILE* out, std::string& error) {
    const std::string* paths[] = {&options.rawPath, &options.webpPath, &options.y4mPath};
    // Compares the three pairs once each. Outputs that are off take part with empty paths, so
    // SameOutput must not match two of those. `out` goes along because "-" stands for that stream.
    // The PNG path is left out since it names a directory.
    for (int i = 0; i < 3; ++i) {
        for (int j = i + 1; j < 3; ++j) {
            if (SameOutput(*paths[i], *paths[j], out)) {
                error = "two outputs name the same file " + *paths[j];
                return false;
            }
        }
    }
    return true;
}

// Called after a failed begin, render or commit, so it also meets outputs that were never begun or
// are already committed. Each discard function has to accept those states.
void DiscardOutputs(Outputs& outputs) {
    DiscardOutputFile(outputs.raw.file);
    DiscardOutputFile(outputs.y4m.file);
#ifdef FLYOVER_CAPTURE_PNG
    DiscardPngSequence(outputs.png);
#endif
#ifdef FLYOVER_CAPTURE_WEBP
    DiscardWebpAnimation(outputs.webp);
#endif
}

// `frames` is the run's frame count, which only the WebP animation needs to know beforehand.
bool BeginOutputs(const CaptureOptions& options, [[maybe_unused]] std::uint32_t frames,
                  std::FILE* out, Outputs& outputs) {
    // Animations show each frame for the interval, but for at least 1 ms.
    const std::uint32_t frameMs = std::max<std::uint32_t>(options.intervalMs, 1);
    std::string& error = outputs.error;
    // Stops at the first output that fails and leaves the ones already begun as they are; the
    // caller must then call DiscardOutputs.
    if (!options.rawPath.empty() && !BeginRawStream(options.rawPath, out, outputs.raw, error)) {
        return false;
    }
    if (!options.y4mPath.empty() &&
        !BeginY4mStream(options.y4mPath, out, frameMs, outputs.y4m, error)) {
        return false;
    }
#ifdef FLYOVER_CAPTURE_PNG
    if (!options.pngDir.empty() && !BeginPngSequence(options.pngDir, outputs.png, error)) {
        return false;
    }
#endif
#ifdef FLYOVER_CAPTURE_WEBP
    if (!options.webpPath.empty() &&
        !BeginWebpAnimation(options.webpPath, frames, frameMs, outputs.webp, error)) {
        return false;
    }
#endif
    return true;
}

// The callback for RenderFrames; `context` must be the Outputs object. The writers are not told
// the frame number, so calls have to come one at a time and in frame order. False reports a
// failure, with its reason in `outputs.error`.
bool WriteFrame(void* context, std::uint32_t frame, const std::uint32_t* framebuffer) {
    auto& outputs = *static_cast<Outputs*>(context);
    std::string& error = outputs.error;
    if (outputs.raw.file.stream != nullptr && !WriteRawFrame(outputs.raw, framebuffer, error)) {
        return false;
    }
    if (outputs.y4m.file.stream != nullptr && !WriteY4mFrame(outputs.y4m, framebuffer, error)) {
        return false;
    }
#ifdef FLYOVER_CAPTURE_PNG
    // A PNG sequence has no single open stream to test, so a non-empty directory marks it as
    // begun.
    if (!outputs.png.dir.empty() && !WritePngFrame(outputs.png, framebuffer, error)) {
        return false;
    }
#endif
#ifdef FLYOVER_CAPTURE_WEBP
    if (outputs.webp.file.stream != nullptr && !WriteWebpFrame(outputs.webp, framebuffer, error)) {
        return false;
    }
#endif
    // Reached only when every output in use has taken the frame, so progress does not count a
    // frame that failed.
    UpdateProgress(outputs.progress, frame);
    return true;
}

// To be called only after the last frame was written. It stops at the first failure, and
// RunCapture then discards the outputs.
bool CommitOutputs(Outputs& outputs) {
    std::string& error = outputs.error;
    if (outputs.raw.file.stream != nullptr && !CommitOutputFile(outputs.raw.file, error)) {
        return false;
    }
    if (outputs.y4m.file.stream != nullptr && !CommitOutputFile(outputs.y4m.file, error)) {
        return false;
    }
#ifdef FLYOVER_CAPTURE_PNG
    if (!outputs.png.dir.empty() && !CommitPngSequence(outputs.png, error)) {
        return false;
    }
#endif
#ifdef FLYOVER_CAPTURE_WEBP
    if (outputs.webp.file.stream != nullptr && !CommitWebpAnimation(outputs.webp, error)) {
        return false;
    }
#endif
    return true;
}

// Adds the program's name and passes on ReportFailure's result, so an error path in RunCapture can
// report and return in one statement.
int Fail(std::FILE* err, const std::string& error) {
    return ReportFailure(err, "flyover-capture", error);
}

}  // namespace

// Options, record, colour map and terrain are all checked before BeginOutputs, so bad input ends
// the run before any output is begun. Keep new input checks above that call.
int RunCapture(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
    CaptureOptions options;
    std::string error;
    const ParseOutcome outcome = ParseCaptureArgs(argc, argv, options, error);
    if (outcome != ParseOutcome::kRun) {
        return EndBeforeRun(outcome, "flyover-capture", CaptureUsage(), error, out, err);
    }
    if (!CheckDistinct(options, out, error)) {
        return Fail(err, error);
    }

    // A replay's record, read whole, and the terrain it names.
    const bool replaying = !options.replayPath.empty();
    std::vector<std::uint8_t> record;
    Replay replay;
    ReplayTerrain terrain;
    // The order matters: FindReplayTerrain reads the reader that LoadRecord fills, and || skips it
    // when loading failed.
    if (replaying && (!LoadRecord(options.replayPath, record, replay.reader, error) ||
                      !FindReplayTerrain(options.replayPath, replay.reader,
                                         !options.detailPath.empty(), terrain, error))) {
        return Fail(err, error);
    }
    // This cannot replace a terrain named by a record, because ParseCaptureArgs refuses --terrain
    // with --replay.
    if (options.terrain != nullptr) {
        terrain = {true, options.terrain->make};
    }
    // The colour map, read before anything is written; with it the palette defaults to grey.
    const auto colourMap = std::make_unique<ColourMap>();
    if (!options.colourMapPath.empty() &&
        !ReadColourMap("--colour-map", options.colourMapPath, *colourMap, error)) {
        return Fail(err, error);
    }

    // Without --detail the file is optional: zeros without it.
    const std::string& path = options.detailPath;
    const char* const paths[] = {path.empty() ? kDetailFileName : path.c_str()};
    // Three cases: "--terrain shipped" passes no path and has the terrain made; "--detail a.raw"
    // passes that path and must succeed; neither passes the default file name and falls back to
    // flat land.
    const DetailSource source =
        terrain.builtin
            ? DetailSource{false, nullptr, 0, NoDetail::kMade, terrain.make}
            : DetailSource{false, paths, 1, path.empty() ? NoDetail::kFlat : NoDetail::kFail};
    // NOTE: WebAssembly's stack is too small for a flight's 64 KiB detail image.
    const auto flight = std::make_unique<Flight>();
    if (StartFlight(*flight, source) != FlightStart::kReady) {
        return Fail(err, "--detail " + path + ": " + DetailFileProblem(path.c_str()));
    }
    // Has to follow StartFlight, which fills the image compared here. A built-in terrain is
    // identified by the record itself and needs no comparison.
    if (replaying && !terrain.builtin &&
        !CheckReplayTerrain(options.replayPath, replay.reader, flight->detailImage, error)) {
        return Fail(err, error);
    }
    const std::uint32_t frames = replaying ? replay.reader.frames : options.frames;

    const auto outputs = std::make_unique<Outputs>();
    // Some outputs may already be begun when this fails, hence the discard before the error is
    // reported.
    if (!BeginOutputs(options, frames, out, *outputs)) {
        DiscardOutputs(*outputs);
        return Fail(err, outputs->error);
    }

    FrameSequence run{};
    run.heightMap = flight->heightMap.get();
    run.march = options.march;
    // Moves the camera forward before the sequence starts. In a replay `skip` is 0, since the
    // parser refuses the schedule flags there.
    SkipCamera(run.camera, options.skip);
    run.startMs = options.startMs;
    run.intervalMs = options.intervalMs;
    run.frames = frames;
    if (replaying) {
        // The sequence keeps a pointer to the local `replay`, which must therefore live until
        // RenderFrames returns.
        run.source = {NextReplayFrame, &replay};
    }
    // With neither option `run.colour` stays empty and the frames go out as drawn. A colour map
    // alone takes the first palette of the table, so the order of that table matters.
    if (options.palette != nullptr || !options.colourMapPath.empty()) {
        run.colour.palette = options.palette != nullptr ? options.palette : &Palettes()[0];
        run.colour.map = options.colourMapPath.empty() ? nullptr : colourMap.get();
    }

    BeginProgress(outputs->progress, err, frames);
    const std::uint32_t jobs = options.jobs != 0 ? options.jobs : DefaultJobs();
    const bool rendered = RenderFrames(run, jobs, WriteFrame, outputs.get());
    // Ends the progress display on success and failure alike, before Fail writes to the same
    // stream.
    EndProgress(outputs->progress);
    // A failed render skips the commit through ||. Both failures leave their reason in
    // `outputs->error`, so one branch serves them.
    if (!rendered || !CommitOutputs(*outputs)) {
        DiscardOutputs(*outputs);
        return Fail(err, outputs->error);
    }
    return 0;
}
