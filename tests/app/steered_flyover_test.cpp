// The steered program on the headless display: its record replays to the very frames it showed,
// Space puts it back on the automatic flight, and a record that cannot be replayed is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/flyover_command.h"
#include "app/steered_flyover.h"
#include "display/display.h"
#include "display/headless.h"
#include "render/flight.h"
#include "render/flight_record.h"
#include "render/march.h"
#include "terrain/builtin_terrain.h"
#include "terrain/map.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

using Frames = std::vector<std::vector<std::uint32_t>>;

constexpr std::size_t kFrames = 40;

// The keys held at each frame: turning, climbing and looking, faster twice, then nothing.
std::uint32_t ScriptedKeys(std::size_t frame) {
    if (frame < 10) {
        return kKeyRight | kKeyClimb;
    }
    if (frame < 20) {
        return (frame % 4 == 0 ? kKeyFaster : 0u) | kKeyLookUp | kKeyLeft;
    }
    return 0;
}

// NOTE: under node, the WebAssembly build's standard error cannot be captured (its descriptor 2
// is the console, which dup2 does not move), so the lines said are checked on the other builds.
#ifdef __EMSCRIPTEN__
constexpr bool kSeesStandardError = false;
#else
constexpr bool kSeesStandardError = true;
#endif

// Whether `said` is one line beginning with `start` (always, where it cannot be seen).
bool IsOneLineStarting(const std::string& said, const std::string& start) {
    return !kSeesStandardError || (said.rfind(start, 0) == 0 && said.find('\n') == said.size() - 1);
}

class SteeredProgram : public InEmptyDirectory {
protected:
    void SetUp() override {
        InEmptyDirectory::SetUp();
        ResetHeadless();
        // A terrain of its own, not a built-in one: the record names it by its digest.
        std::vector<std::uint8_t> detail(kMapCells);
        for (std::size_t i = 0; i < detail.size(); ++i) {
            detail[i] = static_cast<std::uint8_t>((i * 7) >> 9);
        }
        WriteBytes("pic.raw", detail);
    }

    // Runs the steered program with `keys` for kFrames frames, recording to out.flight.
    Frames FlySteered(std::uint32_t (*keys)(std::size_t frame)) {
        ResetHeadless();
        Headless().steerKeys = [keys] { return keys(Headless().presented.size()); };
        Headless().escape = [] { return Headless().presented.size() >= kFrames; };
        EXPECT_EQ(RunSteeredFlyover("out.flight", nullptr), 0);
        return Headless().presented;
    }

    // Runs `argv` as the program's command line; returns its exit code and sets `said` to what it
    // wrote on standard error.
    int Run(std::vector<const char*> argv, std::string& said) {
        ResetHeadless();
        argv.insert(argv.begin(), "flyover");
        testing::internal::CaptureStderr();
        const int code = RunFlyoverCommand(static_cast<int>(argv.size()), argv.data(), nullptr);
        said = testing::internal::GetCapturedStderr();
        return code;
    }
};

TEST_F(SteeredProgram, ItsRecordReplaysToTheFramesTheWindowShowed) {
    const Frames steered = FlySteered(ScriptedKeys);
    ASSERT_EQ(steered.size(), kFrames);
    const std::vector<std::uint8_t> bytes = ReadBytes("out.flight");
    RecordReader reader;
    ASSERT_EQ(OpenRecord(bytes.data(), bytes.size(), reader), RecordFault::kNone);
    EXPECT_EQ(reader.frames, kFrames);
    EXPECT_FALSE(reader.terrain.builtin);
    RecordedFrame frame;
    std::uint8_t fastest = 0;
    while (NextRecordedFrame(reader, frame)) {
        fastest = std::max(fastest, frame.controls.speed);
    }
    EXPECT_EQ(int{fastest}, kNeutralSpeed + 2);  // pressed at frames 12 and 16

    std::string said;
    ASSERT_EQ(Run({"--replay", "out.flight"}, said), 0) << said;
    EXPECT_TRUE(said.empty()) << said;
    const Frames& replayed = Headless().presented;
    ASSERT_EQ(replayed.size(), steered.size());
    for (std::size_t i = 0; i < steered.size(); ++i) {
        ASSERT_TRUE(replayed[i] == steered[i]) << "frame " << i;
    }
    EXPECT_FALSE(steered[kFrames - 1] == steered[kFrames - 2]) << "the flight stands still";
}

TEST_F(SteeredProgram, SpaceGoesBackToTheAutomaticFlightAndItsRecord) {
    const Frames steered = FlySteered([](std::size_t frame) -> std::uint32_t {
        if (frame < 15) {
            return kKeyLeft | kKeyDive | kKeyFaster;
        }
        return frame == 15 ? kKeyAutomatic : 0u;
    });
    const std::vector<std::uint8_t> bytes = ReadBytes("out.flight");
    RecordReader reader;
    ASSERT_EQ(OpenRecord(bytes.data(), bytes.size(), reader), RecordFault::kNone);

    // The automatic flight over the same terrain at the recorded times.
    Flight automatic;
    ASSERT_EQ(StartFlight(automatic, DetailSource{true}), FlightStart::kReady);
    RecordedFrame frame;
    for (std::size_t i = 0; NextRecordedFrame(reader, frame); ++i) {
        EXPECT_TRUE(ControlsNeutral(frame.controls)) << "frame " << i;
        RenderFrame(*automatic.render, frame.elapsedMs, automatic.framebuffer.get());
        const std::vector<std::uint32_t> expected(automatic.framebuffer.get(),
                                                  automatic.framebuffer.get() + kFramePixels);
        EXPECT_EQ(steered[i] == expected, i >= 15) << "frame " << i;
    }
}

TEST_F(SteeredProgram, RecordsThatCannotBeReplayedAreRefusedInOneLine) {
    FlySteered(ScriptedKeys);
    const std::vector<std::uint8_t> good = ReadBytes("out.flight");
    WriteBytes("cut.flight", good.data(), good.size() - 3);
    std::vector<std::uint8_t> flipped = good;
    flipped[good.size() / 2] ^= 0x10;
    WriteBytes("flipped.flight", flipped);
    WriteBytes("text.flight", "not a record", 12);
    FlightRecorder unknown;
    TerrainIdentity nowhere;
    nowhere.builtin = true;
    std::snprintf(nowhere.name, sizeof nowhere.name, "no-such-terrain");
    StartRecording(unknown, nowhere);
    RecordFrame(unknown, 21, Controls{});
    WriteBytes("unknown.flight", RecordBytes(unknown));
    fs::copy_file("out.flight", "other.flight");

    struct Refusal {
        const char* file;
        const char* line;
    };
    const Refusal refusals[] = {
        {"cut.flight", "flyover: cut.flight is cut short\n"},
        {"flipped.flight", "flyover: flipped.flight is damaged"},
        {"text.flight", "flyover: text.flight is not a flight record\n"},
        {"unknown.flight", "flyover: unknown terrain no-such-terrain\n"},
        {"missing.flight", "flyover: --replay missing.flight: no such file\n"},
        {".", "flyover: --replay .: not a regular file\n"},
    };
    std::string said;
    for (const Refusal& r : refusals) {
        EXPECT_EQ(Run({"--replay", r.file}, said), 2) << r.file;
        EXPECT_TRUE(IsOneLineStarting(said, r.line)) << said;
        EXPECT_FALSE(Headless().opened) << r.file;
    }
    // Another terrain in pic.raw: the record is refused before any window opens.
    std::vector<std::uint8_t> detail = ReadBytes("pic.raw");
    detail[1000] ^= 1;
    WriteBytes("pic.raw", detail);
    EXPECT_EQ(Run({"--replay", "other.flight"}, said), 2);
    EXPECT_TRUE(IsOneLineStarting(said, "flyover: other.flight was flown over another terrain\n"))
        << said;
    EXPECT_FALSE(Headless().opened);
}

TEST_F(SteeredProgram, ABuiltInTerrainIsFlownByItsNameWhateverPicRawHolds) {
    const BuiltinTerrain& shipped = BuiltinTerrains()[0];
    DetailImage image{};
    shipped.make(image);
    WriteBytes("pic.raw", image.cells, sizeof image.cells);
    const Frames steered = FlySteered(ScriptedKeys);
    const std::vector<std::uint8_t> bytes = ReadBytes("out.flight");
    RecordReader reader;
    ASSERT_EQ(OpenRecord(bytes.data(), bytes.size(), reader), RecordFault::kNone);
    EXPECT_TRUE(reader.terrain.builtin);
    EXPECT_STREQ(reader.terrain.name, shipped.name);

    fs::remove("pic.raw");
    std::string said;
    ASSERT_EQ(Run({"--replay", "out.flight"}, said), 0) << said;
    EXPECT_TRUE(Headless().presented == steered);
    EXPECT_FALSE(fs::exists("pic.raw")) << "a replay made pic.raw";
}

TEST_F(SteeredProgram, CommandLinesThatAreWrongEndBeforeAnyWindow) {
    const std::vector<std::vector<const char*>> wrong = {
        {"--record", "out.flight"},
        {"--steer", "--replay", "out.flight"},
        {"--version", "--steer"},
        {"--steer", "--steer"},
        {"--record"},
        {"-x"},
        {"extra"},
        // A record that could not be written: said before anything is flown.
        {"--steer", "--record", "no/out.flight"},
        {"--steer", "--record", "."},
    };
    std::string said;
    for (const auto& argv : wrong) {
        EXPECT_EQ(Run(argv, said), 2) << argv[0];
        EXPECT_TRUE(IsOneLineStarting(said, "flyover: ")) << said;
        EXPECT_FALSE(Headless().opened) << argv[0];
    }
    // Escape before the first frame: nothing flown, nothing written.
    ResetHeadless();
    Headless().escape = [] { return true; };
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunSteeredFlyover("none.flight", nullptr), 2);
    said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(!kSeesStandardError || said.find("no frame") != std::string::npos) << said;
    EXPECT_FALSE(fs::exists("none.flight"));
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1)
        << "a file beside pic.raw";
}

}  // namespace
