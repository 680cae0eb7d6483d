// The steered flight's frames and loop, its record written at the end, and the replay of one.
#include "app/steered_flyover.h"

#include <cstdio>
#include <vector>

#include "app/flyover.h"
#include "app/frame_loop.h"
#include "app/program_detail.h"
#include "display/display.h"
#include "render/camera.h"
#include "terrain/builtin_terrain.h"
#include "terrain/terrain_identity.h"
#include "tools/common/exit_code.h"
#include "tools/common/output_file.h"
#include "tools/common/record_file.h"

namespace {

int Fail(const std::string& line) {
    std::fprintf(stderr, "flyover: %s\n", line.c_str());
    return kExitFailure;
}

// Writes the flight's record to `file`, opened before the flight, and gives it its name; the
// exit code. Nothing is left under either name when it cannot be written.
int SaveRecord(const FlightRecorder& recorder, OutputFile& file) {
    const std::vector<std::uint8_t> bytes = RecordBytes(recorder);
    if (bytes.empty()) {
        DiscardOutputFile(file);
        return Fail("no frame was flown: " + file.path + " is not written");
    }
    std::string error;
    if (!WriteOutputFile(file, bytes.data(), bytes.size(), error) ||
        !CommitOutputFile(file, error)) {
        DiscardOutputFile(file);
        return Fail(error);
    }
    return 0;
}

// The replay's display step: the window opens only over the record's terrain.
struct ReplayStart {
    Flight* flight;
    const TerrainIdentity* terrain;
    bool otherTerrain = false;
};

bool OpenOverRecordedTerrain(void* context) {
    auto& start = *static_cast<ReplayStart*>(context);
    if (!IsTerrain(*start.terrain, start.flight->detailImage)) {
        start.otherTerrain = true;
        return false;
    }
    return OpenProgramWindow(nullptr);
}

}  // namespace

void DrawSteeredFrame(void* steered, std::int32_t elapsedMs) {
    SteeredFlight& s = *static_cast<SteeredFlight*>(steered);
    RenderState& state = *s.flight->render;
    const std::uint32_t down = SteerKeysDown();
    Controls controls;
    if ((down & kKeyAutomatic) != 0) {
        state.steer = SteerState{};
        state.camera = CameraState{};
        SkipCamera(state.camera, s.frames);
        s.pilot = Pilot{};
        s.pilot.wasDown = down;
        if (s.recorder != nullptr) {
            NeutralizeRecording(*s.recorder);
        }
    } else {
        controls = ControlsFromKeys(s.pilot, down);
    }
    RenderSteeredFrame(state, controls, elapsedMs, s.flight->framebuffer.get());
    ++s.frames;
    if (s.recorder != nullptr && !RecordFrame(*s.recorder, elapsedMs, controls)) {
        s.recordFull = true;
    }
}

int RunSteeredFlyover(const std::string& recordPath, void (*watchEndSignals)()) {
    // The record's file is opened first, so that a path it cannot be written to is said before
    // anything is flown; the end signals are watched after, as opening it makes those signals
    // remove it.
    OutputFile file;
    if (!recordPath.empty()) {
        std::string error;
        if (!OpenOutputFile("--record", recordPath, stdout, file, error)) {
            return Fail(error);
        }
        if (watchEndSignals != nullptr) {
            watchEndSignals();
        }
    }
    Flight flight;
    if (StartProgramFlight(flight, NoDetail::kCreateEmpty) != FlightStart::kReady) {
        DiscardOutputFile(file);
        return 1;
    }
    FlightRecorder recorder;
    SteeredFlight steered;
    steered.flight = &flight;
    if (!recordPath.empty()) {
        StartRecording(recorder, IdentifyTerrain(flight.detailImage));
        steered.recorder = &recorder;
    }
    FrameLoop loop = StartFrameLoop();
    while (!steered.recordFull &&
           RunShowingFramePass(loop, flight.framebuffer.get(), DrawSteeredFrame, &steered)) {
    }
    return recordPath.empty() ? 0 : SaveRecord(recorder, file);
}

int RunReplayFlyover(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    RecordReader reader;
    std::string error;
    if (!LoadRecord(path, bytes, reader, error)) {
        return Fail(error);
    }
    // A built-in terrain is made by its name; any other is the program's own detail image, which
    // must be the record's. No empty pic.raw is made for a replay.
    ProgramDetail own;
    FindProgramDetail(own);
    DetailSource source{true, own.paths, own.count, NoDetail::kFlat, nullptr};
    if (reader.terrain.builtin) {
        const BuiltinTerrain* builtin = FindBuiltinTerrain(reader.terrain.name);
        if (builtin == nullptr) {
            return Fail(std::string("unknown terrain ") + reader.terrain.name);
        }
        source = DetailSource{false, nullptr, 0, NoDetail::kMade, builtin->make};
    }
    Flight flight;
    ReplayStart start{&flight, &reader.terrain};
    if (StartFlight(flight, source, OpenOverRecordedTerrain, &start) != FlightStart::kReady) {
        return start.otherTerrain ? Fail(path + " was flown over another terrain") : 1;
    }
    const std::uint32_t startTick = ReadTick();
    RecordedFrame frame;
    while (NextRecordedFrame(reader, frame)) {
        const std::uint32_t due = startTick + static_cast<std::uint32_t>(frame.elapsedMs);
        for (;;) {
            if (QuitRequested()) {
                return 0;
            }
            if (static_cast<std::int32_t>(ReadTick() - due) >= 0) {
                break;
            }
            SleepUntilTick(due);
        }
        RenderSteeredFrame(*flight.render, frame.controls, frame.elapsedMs,
                           flight.framebuffer.get());
        PresentFrame(flight.framebuffer.get());
    }
    return 0;
}
