// The program's entry in a web page: the same start-up and frame loop, one pass per call, so the
// Web Worker that runs it can take the page's messages (Escape, a new detail image) in between and
// sleep until the next frame is nearly due; the steering, the flight's record and its replay; the
// built-in terrains and the palettes the frames are shown in; and the fitting of a picture into a
// detail image and its colours.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/analog_controls.h"
#include "app/flyover.h"
#include "app/frame_loop.h"
#include "app/pilot.h"
#include "app/web_look.h"
#include "display/browser.h"
#include "display/display.h"
#include "render/colour.h"
#include "render/flight_record.h"
#include "terrain/builtin_terrain.h"
#include "terrain/detail_fit.h"
#include "terrain/detail_noise.h"
#include "terrain/picture_grey.h"
#include "terrain/shipped_detail.h"
#include "terrain/terrain_identity.h"

namespace {

// The flight and what the page is told about its frames; the pilot, the record of the frames
// presented so far, and the replay being flown.
struct WebFlight {
    Flight flight;
    FrameLoop loop{};
    std::uint32_t imagesRendered = 0;
    std::int32_t lastElapsedMs = 0;
    double lastRenderMs = 0.0;
    bool running = false;
    FlightMode mode = FlightMode::kAutomatic;
    Pilot pilot;
    FlightRecorder recorder;
    // The image in the framebuffer, drawn but not yet presented: it joins the record once shown.
    bool drawn = false;
    RecordedFrame drawnFrame;
    std::vector<std::uint8_t> replayBytes;
    RecordReader replay;
    bool replayOver = false;          // the last recorded frame has been presented
    std::vector<std::uint8_t> saved;  // the record's bytes, as last asked for
    char refusal[96] = {};            // why the last record offered was not replayed
    WebLook look;                     // the palette or the picture's colours shown
};

// NOTE: the worker calls in from JavaScript for every pass, so the flight lives between calls.
WebFlight web;

void SetMode(WebFlight& w, FlightMode mode) {
    if (w.mode != mode) {
        w.mode = mode;
        ReportFlightMode(mode);
    }
}

// Back to the automatic flight: the camera where it would be after as many frames had nobody
// steered, and the record as if nobody had.
void BackToAutomatic(WebFlight& w) {
    RenderState& render = *w.flight.render;
    render.steer = SteerState{};
    CameraState camera{};
    SkipCamera(camera, w.imagesRendered);
    render.camera = camera;
    NeutralizeRecording(w.recorder);
    w.drawnFrame.controls = Controls{};
    w.pilot.speed = kNeutralSpeed;
    SetMode(w, FlightMode::kAutomatic);
}

// The controls the pilot asks for in the next frame: the keys and the page's analog axes;
// Space first goes back to the automatic flight. Any control touched steers the flight.
Controls PilotControls(WebFlight& w) {
    const std::uint32_t keys = SteerKeysDown();
    if ((keys & kKeyAutomatic) != 0 && w.mode == FlightMode::kSteered) {
        BackToAutomatic(w);
    }
    const AnalogInput analog{ReadSteerAxis(SteerAxis::kTurn), ReadSteerAxis(SteerAxis::kClimb),
                             ReadSteerAxis(SteerAxis::kLook)};
    const Controls controls = AddAnalogInput(ControlsFromKeys(w.pilot, keys), analog);
    if (!ControlsNeutral(controls)) {
        SetMode(w, FlightMode::kSteered);
    }
    return controls;
}

// Reports the frame just presented to the page and adds it to the record, then draws the next
// one: the pilot's at `elapsedMs`, or the replay's next recorded frame.
void ReportAndDrawFrame(void* context, std::int32_t elapsedMs) {
    auto& w = *static_cast<WebFlight*>(context);
    // The image just presented is the one the previous call drew.
    ReportFrame(w.loop.startTick + static_cast<std::uint32_t>(elapsedMs), w.imagesRendered,
                w.lastElapsedMs, w.lastRenderMs);
    if (w.drawn) {
        // Once full (a day of frames), the record keeps its first day.
        RecordFrame(w.recorder, w.drawnFrame.elapsedMs, w.drawnFrame.controls);
    }
    RecordedFrame next{elapsedMs, Controls{}};
    if (w.mode == FlightMode::kReplay) {
        if (!NextRecordedFrame(w.replay, next)) {
            w.drawn = false;
            w.replayOver = true;
            return;
        }
    } else {
        next.controls = PilotControls(w);
    }
    const double begin = ReadPreciseMs();
    DrawLookedFrame(w.look, *w.flight.render, next.controls, next.elapsedMs,
                    w.flight.framebuffer.get());
    w.lastRenderMs = ReadPreciseMs() - begin;
    w.lastElapsedMs = next.elapsedMs;
    w.drawn = true;
    w.drawnFrame = next;
    ++w.imagesRendered;
}

// Starts the flight afresh from its first frame over the "pic.raw" now in the working directory,
// or over the detail image `make` makes when there is none; false without a canvas.
bool StartOver(WebFlight& w, void (*make)(DetailImage& image)) {
    w.running = false;
    w.imagesRendered = 0;
    w.lastElapsedMs = 0;
    w.lastRenderMs = 0.0;
    w.drawn = false;
    w.replayOver = false;
    w.pilot = Pilot{};
    w.mode = FlightMode::kAutomatic;
    ReportFlightMode(w.mode);
    if (StartProgramFlight(w.flight, NoDetail::kMade, make) != FlightStart::kReady) {
        EndFlight(w.flight);
        return false;
    }
    StartRecording(w.recorder, IdentifyTerrain(w.flight.detailImage));
    StartLook(w.look, w.flight.detailImage);
    w.loop = StartFrameLoop();
    w.running = true;
    return true;
}

// Whether the record `reader` opened can be flown here: over a built-in terrain (`builtin` set to
// it) or over the detail image flown now (`builtin` null); otherwise false, the reason written to
// `w.refusal`.
bool ReplayTerrainAtHand(WebFlight& w, const RecordReader& reader, const BuiltinTerrain*& builtin) {
    builtin = nullptr;
    if (reader.terrain.builtin) {
        builtin = FindBuiltinTerrain(reader.terrain.name);
        if (builtin == nullptr) {
            std::snprintf(w.refusal, sizeof w.refusal, "was flown over an unknown terrain, %s",
                          reader.terrain.name);
        }
        return builtin != nullptr;
    }
    if (w.flight.render && IsTerrain(reader.terrain, w.flight.detailImage)) {
        return true;
    }
    std::snprintf(w.refusal, sizeof w.refusal, "was flown over another terrain");
    return false;
}

// Milliseconds until the pass whose tick is more than kFrameIntervalMs past the last frame's;
// 0 when that pass would make a frame now.
double MsUntilFrameDue(const FrameLoop& loop) {
    // One reading of the clock for both the tick and its fraction.
    const double now = ReadPreciseMs();
    const auto ticks = static_cast<std::int32_t>(NextFrameTick(loop) - TickAtPreciseMs(now));
    return ticks <= 0 ? 0.0 : ticks - (now - std::floor(now));
}

}  // namespace

extern "C" {

// Starts the flight from its first frame over the "pic.raw" now in the working directory (the
// worker's memory file system), or over the built-in terrain when there is none: the start-up of
// the programs, then the start tick. Returns false when there is no canvas to draw on.
bool StartWebFlight() {
    return StartOver(web, MakeShippedDetail);
}

// Starts a replay of the flight record bytes[0..size) from its first frame, over its terrain: a
// built-in one, or the detail image flown now. Returns false, changing nothing, when the record
// cannot be replayed (WebReplayRefusal says why) or, having ended the flight, when there is no
// canvas.
bool StartWebReplay(const std::uint8_t* bytes, std::uint32_t size) {
    RecordReader reader;
    const RecordFault fault = OpenRecord(bytes, size, reader);
    if (fault != RecordFault::kNone) {
        std::snprintf(web.refusal, sizeof web.refusal, "%s", RecordFaultText(fault));
        return false;
    }
    const BuiltinTerrain* builtin = nullptr;
    if (!ReplayTerrainAtHand(web, reader, builtin)) {
        return false;
    }
    web.replayBytes.assign(bytes, bytes + size);
    if (builtin != nullptr) {
        // NOTE: the start-up makes the built-in terrain only where the working directory has no
        // "pic.raw"; the one there now is the page's, written again at its next start.
        std::remove("pic.raw");
    }
    if (!StartOver(web, builtin != nullptr ? builtin->make : MakeShippedDetail)) {
        return false;
    }
    OpenRecord(web.replayBytes.data(), web.replayBytes.size(), web.replay);
    SetMode(web, FlightMode::kReplay);
    return true;
}

// Starts the flight from its first frame over the built-in terrain `index` (BuiltinTerrains()'s
// order). Returns false, changing nothing, for an index past the table, or when there is no
// canvas.
bool StartWebTerrain(std::uint32_t index) {
    const auto terrains = BuiltinTerrains();
    if (index >= terrains.size()) {
        return false;
    }
    // NOTE: as for a replay, the start-up makes the built-in terrain only where there is no
    // "pic.raw".
    std::remove("pic.raw");
    return StartOver(web, terrains[index].make);
}

// The built-in terrains, the shipped one first: how many, and each one's name, what it is and the
// name of the palette it is shown in by default.
std::uint32_t WebTerrainCount() {
    return static_cast<std::uint32_t>(BuiltinTerrains().size());
}

const char* WebTerrainName(std::uint32_t index) {
    return BuiltinTerrains()[index].name;
}

const char* WebTerrainWhat(std::uint32_t index) {
    return BuiltinTerrains()[index].what;
}

const char* WebTerrainPalette(std::uint32_t index) {
    return BuiltinTerrains()[index].palette;
}

// The palettes, grey first: how many, and each one's name and what it shows.
std::uint32_t WebPaletteCount() {
    return static_cast<std::uint32_t>(Palettes().size());
}

const char* WebPaletteName(std::uint32_t index) {
    return Palettes()[index].name;
}

const char* WebPaletteWhat(std::uint32_t index) {
    return Palettes()[index].what;
}

// Shows the frames from the next one drawn in the palette `index`, or with `pictureColours` in
// the colours of the picture flown, where there is one, under that palette's sky; an index past
// the table changes nothing.
void SetWebColour(std::uint32_t index, bool pictureColours) {
    if (index < Palettes().size()) {
        ChooseLook(web.look, Palettes()[index], pictureColours);
    }
}

// Whether the flight is over the detail image of the last picture fitted, so has its colours.
bool WebFlightHasColours() {
    return web.look.mapFlown;
}

// The index of the built-in terrain the flight is over, or -1 when it is over a file of its own.
std::int32_t WebFlightTerrain() {
    const BuiltinTerrain* terrain =
        web.recorder.terrain.builtin ? FindBuiltinTerrain(web.recorder.terrain.name) : nullptr;
    return terrain != nullptr ? static_cast<std::int32_t>(terrain - BuiltinTerrains().data()) : -1;
}

// Why the last record StartWebReplay was given was not replayed: a phrase to follow its name.
const char* WebReplayRefusal() {
    return web.refusal;
}

// Goes back to the automatic flight from a steered one, the next frame as it would have been
// had nobody steered; nothing otherwise.
void WebBackToAutomatic() {
    if (web.running && web.mode == FlightMode::kSteered) {
        BackToAutomatic(web);
    }
}

// The record of the flight's frames presented so far (empty before the first): its size, its
// bytes then at WebSavedRecord.
std::uint32_t WebSaveRecord() {
    web.saved = RecordBytes(web.recorder);
    return static_cast<std::uint32_t>(web.saved.size());
}

const std::uint8_t* WebSavedRecord() {
    return web.saved.data();
}

// Whether the flight is over a built-in terrain, which a record names rather than digests.
bool WebFlightOverBuiltin() {
    return web.recorder.terrain.builtin;
}

// One pass of the frame loop; returns the milliseconds until the next frame is due (0: due now),
// or -1 once the flight has ended (QuitRequested, or a replay's last frame presented).
double RunWebFramePass() {
    if (!web.running) {
        return -1.0;
    }
    if (RunFramePass(web.loop, web.flight.framebuffer.get(), ReportAndDrawFrame, &web) &&
        !web.replayOver) {
        return MsUntilFrameDue(web.loop);
    }
    web.running = false;
    EndFlight(web.flight);
    ReportFlightEnded();
    return -1.0;
}

// The detail image the flight started by StartWebFlight flies over: 65,536 bytes, a short file's
// missing entries zero.
const std::uint8_t* WebDetailImage() {
    return web.flight.detailImage.cells;
}

// Writes to `detail` the detail image fitted to the picture `rgba` (`height` rows of `width`
// pixels: red, green, blue and straight alpha), made grey and fitted as flyover-detail --from
// does with its default heights, and keeps the picture's colour map for flights over that image.
// Returns false, writing nothing, outside the picture size limits.
bool FitPicturePixels(const std::uint8_t* rgba, int width, int height, std::uint8_t* detail) {
    if (CheckPictureSize(width, height) != PictureSize::kFits) {
        return false;
    }
    static std::uint8_t grey[kMapCells];
    static std::uint8_t heights[kMapCells];
    static DetailImage image;
    MakePictureGrey(rgba, width, height, grey);
    ScalePicture(grey, HeightRange{}, heights);
    FitDetailImage(heights, image);
    KeepPictureColours(web.look, rgba, width, height, image);
    std::memcpy(detail, image.cells, kMapCells);
    return true;
}
}
