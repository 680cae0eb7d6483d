// Flight records: a steered flight written and read back frame for frame, the record made
// neutral, every fault the reader names, the edges of its numbers, and a minute's size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "render/flight_record.h"
#include "tests/harness/random.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TerrainIdentity Named(const char* name) {
    TerrainIdentity identity;
    identity.builtin = true;
    std::strcpy(identity.name, name);
    return identity;
}

TerrainIdentity Digest(std::uint8_t fill) {
    TerrainIdentity identity;
    identity.digest.fill(fill);
    return identity;
}

bool Same(const Controls& a, const Controls& b) {
    return a.turn == b.turn && a.climb == b.climb && a.look == b.look && a.speed == b.speed;
}

// Every frame of `bytes`, which must open.
std::vector<RecordedFrame> ReadAll(const Bytes& bytes, RecordReader& reader) {
    std::vector<RecordedFrame> frames;
    EXPECT_EQ(OpenRecord(bytes.data(), bytes.size(), reader), RecordFault::kNone);
    RecordedFrame frame;
    while (NextRecordedFrame(reader, frame)) {
        frames.push_back(frame);
    }
    return frames;
}

// A seeded pilot: the window's pace with jitter and now and then a stall, controls held for a
// while and changed at random, each in its range.
std::vector<RecordedFrame> RandomFlight(std::uint64_t seed, std::uint32_t count,
                                        std::int32_t firstMs) {
    Random random{seed};
    std::vector<RecordedFrame> flight(count);
    std::int32_t ms = firstMs;
    Controls controls;
    for (RecordedFrame& frame : flight) {
        frame.elapsedMs = ms;
        if (random.Below(12) == 0) {
            controls.turn = static_cast<std::int8_t>(static_cast<int>(random.Below(17)) - kMaxTurn);
            controls.climb =
                static_cast<std::int8_t>(static_cast<int>(random.Below(17)) - kMaxClimb);
            controls.look = static_cast<std::int8_t>(static_cast<int>(random.Below(17)) - kMaxLook);
            controls.speed = static_cast<std::uint8_t>(random.Below(kMaxSpeed + 1));
        }
        frame.controls = controls;
        const std::uint32_t step =
            random.Below(50) == 0 ? 1000 + random.Below(100000) : 20 + random.Below(3);
        ms = static_cast<std::int32_t>(static_cast<std::uint32_t>(ms) + step);
    }
    return flight;
}

Bytes Record(const TerrainIdentity& terrain, const std::vector<RecordedFrame>& flight) {
    FlightRecorder recorder;
    StartRecording(recorder, terrain);
    for (const RecordedFrame& frame : flight) {
        EXPECT_TRUE(RecordFrame(recorder, frame.elapsedMs, frame.controls));
    }
    return RecordBytes(recorder);
}

TEST(FlightRecord, ReadsBackEveryFrameAsRecorded) {
    struct Case {
        const char* name;
        TerrainIdentity terrain;
        std::uint32_t frames;
        std::int32_t firstMs;
    };
    const Case cases[] = {
        {"one frame", Named("shipped"), 1, 0},
        {"a named terrain", Named("mountains"), 2000, 1234},
        // A longest name and a digest terrain.
        {"a long name", Named("abcdefghijklmnopqrstuvwxyz-01234"), 300, -5},
        {"a digest", Digest(0xA5), 1500, 0},
        // Time that passes 2^31 and wraps to the most negative value, and the extremes as the
        // first time (whose zigzag code takes all five bytes).
        {"past 2^31", Named("shipped"), 3000, INT32_MAX - 20000},
        {"the lowest start", Digest(0), 50, INT32_MIN},
        {"the highest start", Digest(0xFF), 50, INT32_MAX},
    };
    std::uint64_t seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<RecordedFrame> flight = RandomFlight(seed++, c.frames, c.firstMs);
        RecordReader reader;
        const std::vector<RecordedFrame> read = ReadAll(Record(c.terrain, flight), reader);
        EXPECT_EQ(reader.frames, c.frames);
        EXPECT_EQ(reader.terrain.builtin, c.terrain.builtin);
        EXPECT_STREQ(reader.terrain.name, c.terrain.name);
        EXPECT_EQ(reader.terrain.digest, c.terrain.digest);
        ASSERT_EQ(read.size(), flight.size());
        for (std::size_t i = 0; i < flight.size(); ++i) {
            ASSERT_EQ(read[i].elapsedMs, flight[i].elapsedMs) << "frame " << i;
            ASSERT_TRUE(Same(read[i].controls, flight[i].controls)) << "frame " << i;
        }
    }
}

TEST(FlightRecord, NeutralizedKeepsTheTimesAndDropsTheControls) {
    const std::vector<RecordedFrame> flight = RandomFlight(7, 500, 40);
    FlightRecorder recorder;
    StartRecording(recorder, Named("shipped"));
    for (std::size_t i = 0; i < 300; ++i) {
        RecordFrame(recorder, flight[i].elapsedMs, flight[i].controls);
    }
    NeutralizeRecording(recorder);
    // Recording goes on after it: the later frames keep their own controls.
    for (std::size_t i = 300; i < flight.size(); ++i) {
        RecordFrame(recorder, flight[i].elapsedMs, flight[i].controls);
    }
    RecordReader reader;
    const std::vector<RecordedFrame> read = ReadAll(RecordBytes(recorder), reader);
    ASSERT_EQ(read.size(), flight.size());
    for (std::size_t i = 0; i < flight.size(); ++i) {
        ASSERT_EQ(read[i].elapsedMs, flight[i].elapsedMs) << "frame " << i;
        ASSERT_TRUE(Same(read[i].controls, i < 300 ? Controls{} : flight[i].controls))
            << "frame " << i;
    }
}

TEST(FlightRecord, RecorderRefusesWhatNoRecordHolds) {
    FlightRecorder recorder;
    StartRecording(recorder, Named("shipped"));
    EXPECT_TRUE(RecordBytes(recorder).empty());
    for (const Controls bad : {Controls{kMaxTurn + 1, 0, 0, 8}, Controls{0, -kMaxClimb - 1, 0, 8},
                               Controls{0, 0, kMaxLook + 1, 8}, Controls{0, 0, 0, kMaxSpeed + 1}}) {
        EXPECT_FALSE(RecordFrame(recorder, 0, bad));
    }
    EXPECT_EQ(recorder.frames, 0u);
    recorder.frames = kMaxRecordFrames;  // as if full
    EXPECT_FALSE(RecordFrame(recorder, 0, Controls{}));
}

// A good record of a few frames over a named terrain, its bytes laid out as the format says:
// "FLYR", version, 0, the name's length and name, then the frame count at kCountAt.
Bytes GoodRecord(FlightRecorder* keep = nullptr) {
    FlightRecorder recorder;
    StartRecording(recorder, Named("shipped"));
    RecordFrame(recorder, 100, Controls{});
    RecordFrame(recorder, 120, Controls{3, -2, 1, 16});
    RecordFrame(recorder, 141, Controls{3, -2, 1, 16});
    if (keep != nullptr) {
        *keep = recorder;
    }
    return RecordBytes(recorder);
}
constexpr std::size_t kCountAt = 4 + 1 + 1 + 1 + 7;

// The header up to the frame count, followed by `tail`: no checksum is reached.
Bytes HeaderThen(const Bytes& tail) {
    Bytes bytes = GoodRecord();
    bytes.resize(kCountAt + tail.size());
    std::copy(tail.begin(), tail.end(), bytes.begin() + kCountAt);
    return bytes;
}

TEST(FlightRecord, NamesEveryFault) {
    struct Case {
        const char* name;
        Bytes bytes;
        RecordFault fault;
    };
    const Bytes good = GoodRecord();
    const auto changed = [&good](std::size_t at, std::uint8_t value) {
        Bytes bytes = good;
        bytes[at] = value;
        return bytes;
    };
    const auto made = [](void (*change)(FlightRecorder&)) {
        FlightRecorder recorder;
        GoodRecord(&recorder);
        change(recorder);
        return RecordBytes(recorder);
    };
    Bytes longer = good;
    longer.push_back(0);
    const std::vector<Case> cases = {
        {"good", good, RecordFault::kNone},
        {"empty", {}, RecordFault::kNotARecord},
        {"three bytes", {'F', 'L', 'Y'}, RecordFault::kNotARecord},
        {"wrong magic", changed(0, 'f'), RecordFault::kNotARecord},
        {"magic only", Bytes(good.begin(), good.begin() + 4), RecordFault::kTruncated},
        {"version 0", changed(4, 0), RecordFault::kVersion},
        {"version 2", changed(4, 2), RecordFault::kVersion},
        {"terrain kind 2", changed(5, 2), RecordFault::kMalformed},
        {"name of length 0", changed(6, 0), RecordFault::kMalformed},
        {"name past the end", changed(6, 200), RecordFault::kTruncated},
        {"upper-case name", changed(7, 'S'), RecordFault::kMalformed},
        {"cut in the runs", Bytes(good.begin(), good.end() - 6), RecordFault::kTruncated},
        {"cut in the checksum", Bytes(good.begin(), good.end() - 1), RecordFault::kTruncated},
        {"a byte after it", longer, RecordFault::kMalformed},
        {"checksum", changed(good.size() - 1, good.back() ^ 1), RecordFault::kChecksum},
        {"a control byte", changed(good.size() - 5, 9), RecordFault::kChecksum},
        {"no frames", HeaderThen({0x00}), RecordFault::kMalformed},
        {"runs that fall short", made([](FlightRecorder& r) { r.frames = 4; }),
         RecordFault::kMalformed},
        {"10^9 frames", made([](FlightRecorder& r) { r.frames = 1000000000; }),
         RecordFault::kTooLong},
        {"one past the longest", made([](FlightRecorder& r) { r.frames = kMaxRecordFrames + 1; }),
         RecordFault::kTooLong},
        {"turn out of range", made([](FlightRecorder& r) { r.controlsNow.turn = kMaxTurn + 1; }),
         RecordFault::kControls},
        {"speed out of range", made([](FlightRecorder& r) { r.controlsNow.speed = 255; }),
         RecordFault::kControls},
        {"look out of range", made([](FlightRecorder& r) { r.controlsNow.look = -128; }),
         RecordFault::kControls},
        // Varints: a number written longer than it needs, a fifth byte with more than the top
        // four bits, a sixth byte, and one cut short.
        {"overlong count", HeaderThen({0x83, 0x00}), RecordFault::kMalformed},
        {"five-byte overflow", HeaderThen({0x80, 0x80, 0x80, 0x80, 0x10}), RecordFault::kMalformed},
        {"six bytes", HeaderThen({0x80, 0x80, 0x80, 0x80, 0x8F, 0x01}), RecordFault::kMalformed},
        {"count cut short", HeaderThen({0x83}), RecordFault::kTruncated},
        {"five-byte count", HeaderThen({0xFF, 0xFF, 0xFF, 0xFF, 0x0F}), RecordFault::kTooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordReader reader;
        EXPECT_EQ(OpenRecord(c.bytes.data(), c.bytes.size(), reader), c.fault);
        EXPECT_NE(std::strlen(RecordFaultText(c.fault)), 0u);
    }
}

TEST(FlightRecord, AMinuteOfSteeringIsAboutAKilobyte) {
    // A minute at the window's pace, a frame every 21 ms and one in 25 a millisecond late, with
    // 40 key changes; then with every step 20 or 21 ms at random, the dearest pace to record.
    struct Case {
        const char* pace;
        std::uint32_t lateOneIn;  // 0: every step random
        std::size_t atMost;
    };
    for (const Case c : {Case{"steady", 25, 2048}, Case{"jittered", 0, 6144}}) {
        FlightRecorder recorder;
        StartRecording(recorder, Named("shipped"));
        Random random{99};
        Controls controls;
        std::int32_t ms = 0;
        for (std::uint32_t k = 0; k < 60000 / 21; ++k) {
            if (k % 70 == 0) {
                const int way = static_cast<int>(random.Below(3)) - 1;
                controls.turn = static_cast<std::int8_t>(way * kMaxTurn);
                controls.climb = static_cast<std::int8_t>(-way * kMaxClimb);
                controls.speed = static_cast<std::uint8_t>(kNeutralSpeed + random.Below(3));
            }
            ASSERT_TRUE(RecordFrame(recorder, ms, controls));
            const bool late = c.lateOneIn != 0 ? k % c.lateOneIn == 0 : random.Below(2) == 0;
            ms += late ? 22 : 21;
        }
        const std::size_t size = RecordBytes(recorder).size();
        std::printf("a minute of steering at a %s pace: %zu bytes\n", c.pace, size);
        EXPECT_LT(size, c.atMost) << c.pace;
    }
}

}  // namespace
