// flyover-capture --replay in-process: a record's frames as its pilot saw them, over the terrain
// it names, and one line for every record, terrain or command line it cannot replay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "render/flight_record.h"
#include "render/march_table.h"
#include "render/render_frame.h"
#include "terrain/builtin_terrain.h"
#include "terrain/height_map.h"
#include "terrain/shipped_detail.h"
#include "terrain/terrain_identity.h"
#include "tests/support/command_line.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_dir.h"
#include "tests/tools/capture/steered_flight.h"
#include "tools/capture/capture_run.h"
#include "tools/capture/replay.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// What one run leaves to check: its exit code and all it wrote to standard error.
struct Result {
    int code;
    std::string err;
};

// Runs the capture program's entry point inside the test process. The file names in these tests
// are relative, so they depend on the working directory that the base class sets up.
class Replay : public InEmptyDirectory {
protected:
    // Runs flyover-capture with `args`; standard output goes to "stdout".
    Result Run(const std::vector<std::string>& args) {
        // These pointers refer to the strings in `args`, which outlive the call.
        std::vector<const char*> words;
        for (const std::string& a : args) {
            words.push_back(a.c_str());
        }
        const std::vector<const char*> argv = MakeCommandLine("flyover-capture", words).argv;
        std::FILE* out = std::fopen("stdout", "wb");
        // The messages go one level up, so this file does not appear among those of the working
        // directory.
        std::FILE* err = std::fopen("../replay-stderr", "wb");
        Result result;
        result.code = RunCapture(static_cast<int>(argv.size()), argv.data(), out, err);
        // Both files are closed before the message is read back, because text still in the
        // stream's buffer would be missing from it.
        std::fclose(out);
        std::fclose(err);
        const Bytes message = ReadBytes("../replay-stderr");
        result.err.assign(message.begin(), message.end());
        return result;
    }

    // The frames `args` write to "out.raw", which must succeed.
    Bytes RawOf(std::vector<std::string> args) {
        args.insert(args.end(), {"--raw", "out.raw"});
        const Result r = Run(args);
        // This is an EXPECT because an ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(r.code, 0) << r.err;
        return ReadBytes("out.raw");
    }
};

// The frames RenderSteeredFrame draws for `record` over `detail` from a fresh state, as --raw
// writes them.
Bytes Steered(const Bytes& record, const DetailImage& detail) {
    // One map serves all calls and is synthesized again for the detail given, so nothing carries
    // over from the previous terrain.
    static HeightMap map;
    SynthesizeHeightMap(map, detail);
    // The state is handed a pointer to this storage, so the vector is declared first and thereby
    // destroyed last.
    std::vector<ViewRay> rays(kFramePixels);
    RenderState state(rays.data(), map, MarchRaysReference);
    RecordReader reader;
    EXPECT_EQ(OpenRecord(record.data(), record.size(), reader), RecordFault::kNone);
    Bytes frames;
    std::vector<std::uint32_t> framebuffer(kFramePixels);
    RecordedFrame frame;
    // The frames have to be drawn in record order through the one state, because each frame's
    // controls act on the position and view that the earlier frames left.
    while (NextRecordedFrame(reader, frame)) {
        RenderSteeredFrame(state, frame.controls, frame.elapsedMs, framebuffer.data());
        for (const std::uint32_t word : framebuffer) {
            // Shifting out the low byte first gives the same bytes on any host: 0x77010203 becomes
            // 03 02 01 77. It is done here by hand, so the expected bytes do not depend on the
            // program's own conversion.
            for (int b = 0; b < 4; ++b) {
                frames.push_back(static_cast<std::uint8_t>(word >> (8 * b)));
            }
        }
    }
    return frames;
}

DetailImage Shipped() {
    DetailImage image;
    MakeShippedDetail(image);
    return image;
}

// Detail bytes 1 to 64 in a scattered pattern, no built-in terrain.
DetailImage Textured() {
    DetailImage detail;
    for (std::uint32_t k = 0; k < kMapCells; ++k) {
        // The product wraps at 32 bits and the shift keeps its top six bits, 0 to 63, to which 1
        // is added. Cell 0 gets 1 and cell 1 gets 39 + 1 = 40.
        detail.cells[k] = static_cast<std::uint8_t>(1 + ((k * 2654435761u) >> 26));
    }
    return detail;
}

// A short steered flight over `terrain`: a turn, a climb and a look, at changing speeds and
// paces, across the 2^31 wrap of elapsedMs.
Bytes ShortFlight(const TerrainIdentity& terrain, std::uint32_t frames = 9) {
    FlightRecorder recorder;
    StartRecording(recorder, terrain);
    // The paces run 20, 21, 22 and repeat, so the first three frames fall 60, 40 and 19 ms before
    // INT32_MAX and the fourth wraps to INT32_MIN + 2. A flight needs at least four frames to
    // cross the wrap.
    std::int32_t ms = INT32_MAX - 60;
    for (std::uint32_t k = 0; k < frames; ++k) {
        // Turn and look go from 0 to 4 while climb goes from 0 to -4. Speed rises by 4 a frame,
        // from 0 to 32 over the nine default frames.
        const auto v = static_cast<std::int8_t>(k % 5);
        RecordFrame(
            recorder, ms,
            Controls{v, static_cast<std::int8_t>(-v), v, static_cast<std::uint8_t>(4 * k % 33)});
        // The addition is done unsigned because signed overflow is undefined, and this sum is
        // meant to pass INT32_MAX.
        ms = static_cast<std::int32_t>(static_cast<std::uint32_t>(ms) + 20 + k % 3);
    }
    return RecordBytes(recorder);
}

TEST_F(Replay, DrawsThePilotsFramesForAnyJobCount) {
    const Bytes record = ShortFlight(IdentifyTerrain(Shipped()));
    WriteBytes("short.flight", record);
    const Bytes expected = Steered(record, Shipped());
    // Fixes the size of the expected data first, so the comparisons below cannot pass on two empty
    // results.
    ASSERT_EQ(expected.size(), 9u * kFramePixels * 4);
    // 64 jobs are more than the nine frames, so some of them can have no frame to draw. The output
    // must still be the same bytes in the same order.
    for (const char* jobs : {"1", "2", "5", "64"}) {
        EXPECT_TRUE(RawOf({"--replay", "short.flight", "--jobs", jobs}) == expected)
            << "--jobs " << jobs;
    }
}

#ifndef _WIN32
// "-" reads the record from standard input, within the same size limit.
TEST_F(Replay, ReadsStandardInput) {
    const Bytes record = ShortFlight(IdentifyTerrain(Shipped()), 4);
    WriteBytes("short.flight", record);
    // Replaces the standard input of the whole test process, which is what "-" then reads.
    ASSERT_NE(std::freopen("short.flight", "rb", stdin), nullptr);
    EXPECT_TRUE(RawOf({"--replay", "-"}) == Steered(record, Shipped()));

    WriteBytes("huge.flight", record);
    // The file grows to 104857600 bytes, above the limit of 47520064. Its start is still a valid
    // record, so only the size can be the reason for refusal.
    fs::resize_file("huge.flight", 100u << 20);
    ASSERT_NE(std::freopen("huge.flight", "rb", stdin), nullptr);
    const Result r = Run({"--replay", "-", "--raw", "out.raw"});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err,
              "flyover-capture: standard input is larger than any flight record (47520064 "
              "bytes)\n");
    // Points standard input away from the huge file, so that it is not left open for whatever runs
    // next in this process.
    ASSERT_NE(std::freopen("/dev/null", "rb", stdin), nullptr);
}
#endif

TEST_F(Replay, FliesTheTerrainTheRecordNames) {
    const DetailImage textured = Textured();
    WriteBytes("textured.raw", textured.cells, kMapCells);
    const DetailImage shipped = Shipped();
    WriteBytes("shipped.raw", shipped.cells, kMapCells);
    WriteBytes("digest.flight", ShortFlight(IdentifyTerrain(textured)));
    WriteBytes("named.flight", ShortFlight(IdentifyTerrain(shipped)));
    const Bytes overTextured = Steered(ReadBytes("digest.flight"), textured);
    const Bytes overShipped = Steered(ReadBytes("named.flight"), shipped);

    // No pic.raw has been written yet, so the matching terrain can only come from --detail.
    EXPECT_TRUE(RawOf({"--replay", "digest.flight", "--detail", "textured.raw"}) == overTextured);
    // A built-in terrain needs no detail file, and pic.raw is not read for it; the shipped
    // image given as --detail is that terrain.
    WriteBytes("pic.raw", textured.cells, kMapCells);
    EXPECT_TRUE(RawOf({"--replay", "named.flight"}) == overShipped);
    EXPECT_TRUE(RawOf({"--replay", "named.flight", "--detail", "shipped.raw"}) == overShipped);
    // Without --detail, pic.raw is the detail image as for any capture.
    EXPECT_TRUE(RawOf({"--replay", "digest.flight"}) == overTextured);
}

TEST_F(Replay, EveryMarchDrawsTheSameFrames) {
    WriteBytes("short.flight", ShortFlight(IdentifyTerrain(Shipped()), 3));
    // The expected frames come from the reference march, so every other march has to match it bit
    // for bit. Those this processor cannot run are passed over.
    const Bytes expected = Steered(ReadBytes("short.flight"), Shipped());
    for (const MarchEntry& entry : Marches()) {
        if (entry.runsHere()) {
            EXPECT_TRUE(RawOf({"--replay", "short.flight", "--march", entry.name}) == expected)
                << entry.name;
        }
    }
}

// Each of these ends the run with exit code 2 and one line naming the file and what is wrong,
// before anything is written.
TEST_F(Replay, RefusesWhatItCannotReplayInOneLine) {
    const DetailImage textured = Textured();
    WriteBytes("textured.raw", textured.cells, kMapCells);
    const Bytes good = ShortFlight(IdentifyTerrain(Shipped()));
    // Records made by a recorder whose state has been changed: they carry a valid checksum.
    const auto made = [](void (*change)(FlightRecorder&)) {
        FlightRecorder recorder;
        TerrainIdentity shipped;
        shipped.builtin = true;
        std::strcpy(shipped.name, "shipped");
        StartRecording(recorder, shipped);
        RecordFrame(recorder, 20, Controls{});
        RecordFrame(recorder, 41, Controls{});
        change(recorder);
        return RecordBytes(recorder);
    };
    // Alters one byte of a good record and leaves the checksum as it was. For the magic and
    // version cases the reader must therefore report those faults ahead of the checksum that no
    // longer matches.
    const auto changed = [&good](std::size_t at, std::uint8_t value) {
        Bytes bytes = good;
        bytes[at] = value;
        return bytes;
    };
    Bytes garbage(5000);
    for (std::size_t i = 0; i < garbage.size(); ++i) {
        // A fixed pattern, so that a failure repeats: byte 1 is 7919 >> 3 = 989, cut to 221.
        garbage[i] = static_cast<std::uint8_t>(i * 7919 >> 3);
    }
    struct Case {
        const char* file;
        Bytes bytes;
        std::vector<std::string> more;  // further arguments
        // A part of the expected message, not all of it.
        const char* message;
    };
    // The XOR with 0x40 in the checksum case changes the byte whatever it held. "--start 0"
    // repeats the default value and must still be refused, so the check has to know that the flag
    // was given, not just compare values.
    const std::vector<Case> cases = {
        {"cut.flight", Bytes(good.begin(), good.begin() + good.size() / 2), {}, "is cut short"},
        {"magic.flight", changed(0, 'X'), {}, "is not a flight record"},
        {"version.flight", changed(4, 9), {}, "of a version this build does not read"},
        {"checksum.flight",
         changed(good.size() - 2, good[good.size() - 2] ^ 0x40),
         {},
         "its checksum does not match"},
        {"controls.flight",
         made([](FlightRecorder& r) { r.controlsNow.climb = 9; }),
         {},
         "holds controls outside their ranges"},
        {"billion.flight",
         made([](FlightRecorder& r) { r.frames = 1000000000; }),
         {},
         "holds more frames than a record may"},
        {"garbage.flight", garbage, {}, "is not a flight record"},
        {"empty.flight", {}, {}, "is not a flight record"},
        {"unknown.flight",
         made([](FlightRecorder& r) { std::strcpy(r.terrain.name, "atlantis"); }),
         {},
         "names an unknown terrain atlantis"},
        {"digest.flight",
         ShortFlight(IdentifyTerrain(textured)),
         {},
         "was flown over another terrain: give its detail image with --detail"},
        {"digest.flight",
         ShortFlight(IdentifyTerrain(textured)),
         {"--detail", "shipped.raw"},
         "was flown over another terrain"},
        {"named.flight",
         good,
         {"--detail", "textured.raw"},
         "was flown over another terrain: the built-in terrain shipped"},
        {"named.flight", good, {"--frames", "3"}, "--replay and --frames cannot be given together"},
        {"named.flight",
         good,
         {"--skip", "3", "--start", "5"},
         "--replay and --skip cannot be given together"},
        {"named.flight", good, {"--interval", "30"}, "--replay and --interval"},
        {"named.flight", good, {"--start", "0"}, "--replay and --start"},
    };
    const DetailImage shipped = Shipped();
    WriteBytes("shipped.raw", shipped.cells, kMapCells);
    // A directory, a file too large to be a record (sparse: nothing is stored), and no file.
    fs::create_directory("folder.flight");
    WriteBytes("huge.flight", good);
    fs::resize_file("huge.flight", 100u << 20);
    // Unlike the cases above, these give the whole message after the program name.
    struct Named {
        const char* file;
        const char* message;
    };
    std::vector<Named> named = {
        {"folder.flight", "--replay folder.flight: not a regular file"},
        {"huge.flight", "huge.flight is larger than any flight record (47520064 bytes)"},
        {"missing.flight", "--replay missing.flight: no such file"},
    };
    for (const Case& c : cases) {
        // Written anew on each pass, since several cases share a file name.
        WriteBytes(c.file, c.bytes);
        std::vector<std::string> args = {"--replay", c.file, "--raw", "out.raw"};
        args.insert(args.end(), c.more.begin(), c.more.end());
        SCOPED_TRACE(std::string(c.file) + " " + c.message);
        const Result r = Run(args);
        EXPECT_EQ(r.code, 2);
        // rfind with position 0 can match only at the start, so this checks the prefix.
        EXPECT_EQ(r.err.rfind("flyover-capture: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Faults in a record or its terrain must name the file, whereas two flags that exclude
        // each other are reported by the flags alone. The test for empty comes first because
        // more[0] needs an element.
        if (c.more.empty() || c.more[0] == "--detail") {
            EXPECT_NE(r.err.find(c.file), std::string::npos) << r.err;
        }
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // Nothing in the loop deletes out.raw, so a single case that wrote it would make this fail
        // from then on.
        EXPECT_FALSE(fs::exists("out.raw"));
    }
    for (const Named& n : named) {
        SCOPED_TRACE(n.file);
        const Result r = Run({"--replay", n.file, "--raw", "out.raw"});
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.err, std::string("flyover-capture: ") + n.message + "\n");
        EXPECT_FALSE(fs::exists("out.raw"));
    }
}

// The committed fixture that the other builds replay is the scripted pilot's record.
TEST(SteeredFixture, IsTheScriptedPilotsRecord) {
    const Bytes committed = ReadBytes(FLYOVER_STEERED_FIXTURE);
    // The vectors are compared inside EXPECT_TRUE, so a mismatch prints the hint below and not the
    // bytes of both records.
    EXPECT_TRUE(committed == SteeredFixtureRecord())
        << "write it again with write_steered_flight " << FLYOVER_STEERED_FIXTURE;
    RecordReader reader;
    ASSERT_EQ(OpenRecord(committed.data(), committed.size(), reader), RecordFault::kNone);
    EXPECT_EQ(reader.frames, kSteeredFixtureFrames);
}

// The scripted pilot reaches every limit of the steering.
TEST(SteeredFixture, ReachesEveryLimit) {
    const Bytes record = SteeredFixtureRecord();
    RecordReader reader;
    ASSERT_EQ(OpenRecord(record.data(), record.size(), reader), RecordFault::kNone);
    // Only the steering is advanced and nothing is drawn, which is enough to see the limits being
    // reached.
    CameraState camera;
    SteerState steer;
    std::int64_t turned = 0;  // to the right, in all
    std::int64_t furthest = 0;
    bool top = false, bottom = false, highest = false, lowest = false, stopped = false,
         fastest = false;
    RecordedFrame frame;
    while (NextRecordedFrame(reader, frame)) {
        // Altitude and pitch build up from frame to frame, so every frame must pass through here
        // in order.
        AdvanceSteeredCamera(camera, steer, frame.controls, frame.elapsedMs);
        turned += frame.controls.turn;
        // The peak is kept because the pilot turns right for 540 frames and then left for the last
        // 60, which leaves the final sum below it.
        furthest = std::max(furthest, turned);
        // These flags latch: a limit touched on a single frame stays noted after the pilot has
        // left it.
        top |= steer.altitude == kMaxAltitude;
        bottom |= steer.altitude == kMinAltitude;
        highest |= steer.pitch == kMaxPitch;
        lowest |= steer.pitch == kMinPitch;
        stopped |= frame.controls.speed == 0;
        fastest |= frame.controls.speed == kMaxSpeed;
    }
    // Strictly more than a whole turn, so the heading has to go past its starting direction and
    // not merely come back to it.
    EXPECT_GT(furthest, kAngleUnits);
    EXPECT_TRUE(top && bottom && highest && lowest && stopped && fastest);
}

}  // namespace
