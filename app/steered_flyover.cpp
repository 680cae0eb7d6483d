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

namespace {

int Fail(const std::string& line) {
    std::fprintf(stderr, "flyover: %s\n", line.c_str());
    return kExitFailure;
}

// Writes the flight's record to `path` whole; the exit code.
int SaveRecord(const FlightRecorder& recorder, const std::string& path) {
    const std::vector<std::uint8_t> bytes = RecordBytes(recorder);
    if (bytes.empty()) {
        return Fail("no frame was flown: " + path + " is not written");
    }
    std::string error;
    OutputFile file;
    if (!OpenOutputFile("--record", path, stdout, file, error) ||
        !WriteOutputFile(file, bytes.data(), bytes.size(), error) ||
        !CommitOutputFile(file, error)) {
        DiscardOutputFile(file);
        return Fail(error);
    }
    return 0;
}

// Reads the whole file at `path` into `bytes`; false, with the line to say, when it cannot.
bool ReadRecordFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "cannot open " + path;
        return false;
    }
    std::uint8_t block[65536];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0 &&
           bytes.size() <= static_cast<std::size_t>(kMaxRecordFileBytes)) {
        bytes.insert(bytes.end(), block, block + got);
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        error = "cannot read " + path;
        return false;
    }
    if (bytes.size() > static_cast<std::size_t>(kMaxRecordFileBytes)) {
        error = path + " " + RecordFaultText(RecordFault::kTooLong);
        return false;
    }
    return true;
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

int RunSteeredFlyover(const std::string& recordPath) {
    Flight flight;
    if (StartProgramFlight(flight, NoDetail::kCreateEmpty) != FlightStart::kReady) {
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
    return recordPath.empty() ? 0 : SaveRecord(recorder, recordPath);
}

int RunReplayFlyover(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!ReadRecordFile(path, bytes, error)) {
        return Fail(error);
    }
    RecordReader reader;
    const RecordFault fault = OpenRecord(bytes.data(), bytes.size(), reader);
    if (fault != RecordFault::kNone) {
        return Fail(path + " " + RecordFaultText(fault));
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
