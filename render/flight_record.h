// Flight records: a steered flight kept as its terrain and, for every frame from the flight's
// start, its elapsedMs and controls, so that it replays frame for frame on any build. The format
// is written out in docs/flight-record.md; in short, after the magic "FLYR" and a version byte:
// the terrain (0 and a name, or 1 and a SHA-256 digest), the frame count, the first elapsedMs,
// runs of equal steps between elapsedMs, runs of equal controls, and a CRC-32 of all before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/steer.h"
#include "terrain/terrain_identity.h"

inline constexpr std::uint8_t kRecordVersion = 1;
// The longest record: a day of frames at 50 a second.
inline constexpr std::uint32_t kMaxRecordFrames = 4320000;
// The largest record file read: kMaxRecordFrames frames, each its own time run (a length byte and
// a step of up to five) and its own control run (a length byte and four controls), with room for
// the header and the checksum. Anything larger is refused before it is read.
inline constexpr std::uint64_t kMaxRecordFileBytes = 11ull * kMaxRecordFrames + 64;

struct RecordedFrame {
    std::int32_t elapsedMs = 0;
    Controls controls;
};

// A record being made, frame by frame, held as its runs.
struct FlightRecorder {
    TerrainIdentity terrain;
    std::uint32_t frames = 0;
    std::int32_t firstMs = 0;
    std::int32_t lastMs = 0;
    std::vector<std::uint8_t> timeRuns;  // the runs ended so far, encoded
    std::uint32_t timeRunCount = 0;
    std::uint32_t timeRepeat = 0;  // the open run: its length and step
    std::int32_t timeStep = 0;
    std::vector<std::uint8_t> controlRuns;
    std::uint32_t controlRunCount = 0;
    std::uint32_t controlRepeat = 0;
    Controls controlsNow;
};

// Starts `recorder` afresh for a flight over `terrain`.
void StartRecording(FlightRecorder& recorder, const TerrainIdentity& terrain);

// Adds the flight's next frame; false, adding nothing, once the record holds kMaxRecordFrames or
// when `controls` is out of range.
bool RecordFrame(FlightRecorder& recorder, std::int32_t elapsedMs, const Controls& controls);

// Makes every frame recorded so far a neutral one, keeping their times: the flight as it would
// have been had nobody steered it.
void NeutralizeRecording(FlightRecorder& recorder);

// The record's bytes: empty while it holds no frame.
std::vector<std::uint8_t> RecordBytes(const FlightRecorder& recorder);

// Why a record cannot be replayed.
enum class RecordFault {
    kNone,
    kNotARecord,  // no magic
    kVersion,     // a version this build does not read
    kTruncated,   // ends before its content does
    kMalformed,   // a field that cannot be: bad terrain, empty runs, counts that disagree, ...
    kTooLong,     // more frames than kMaxRecordFrames
    kChecksum,    // its CRC-32 does not match its bytes
    kControls,    // controls outside their ranges
};

// One line saying what `fault` means.
const char* RecordFaultText(RecordFault fault);

// A checked record, read frame by frame.
struct RecordReader {
    const std::uint8_t* bytes = nullptr;
    TerrainIdentity terrain;
    std::uint32_t frames = 0;
    // Where the next frame comes from: the time runs and the control runs, each with what is
    // left of its current run.
    std::size_t timeAt = 0;
    std::uint32_t timeLeft = 0;
    std::int32_t timeStep = 0;
    std::size_t controlAt = 0;
    std::uint32_t controlLeft = 0;
    Controls controls;
    std::uint32_t read = 0;
    std::int32_t elapsedMs = 0;
};

// Checks the whole of bytes[0..size) and readies `reader` (which then refers to `bytes`) at the
// first frame; on a fault `reader` is not usable.
RecordFault OpenRecord(const std::uint8_t* bytes, std::size_t size, RecordReader& reader);

// The next frame of an opened record; false after the last.
bool NextRecordedFrame(RecordReader& reader, RecordedFrame& frame);
