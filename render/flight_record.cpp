// Writing and reading flight records. Numbers are unsigned LEB128 varints of at most five bytes;
// signed ones are zigzag-coded first; the CRC-32 is the IEEE one, stored little-endian.
#include "render/flight_record.h"

#include <array>
#include <cstring>

namespace {

// Packs a flight's frames into two independent run-length streams, one of steps between times and
// one of controls, and unpacks them again. While recording, the newest run of each stream stays
// open as plain numbers and is encoded only when a differing frame arrives or the record is
// written out. Reading has two stages: OpenRecord walks the whole buffer under bounds checks, then
// NextRecordedFrame decodes the same runs without them. A reader must therefore have come through
// OpenRecord successfully, and its buffer must stay alive and unchanged while frames are read.
constexpr std::uint8_t kMagic[4] = {'F', 'L', 'Y', 'R'};
constexpr std::uint8_t kTerrainNamed = 0;
constexpr std::uint8_t kTerrainDigest = 1;
// The bytes PutControls writes and ControlsAt reads; SkipRuns steps over runs by this number, so
// all of them must change together.
constexpr std::size_t kControlBytes = 4;
constexpr std::size_t kChecksumBytes = 4;

// Each entry is the remainder of one byte taken through eight shifts, low bit first. For n = 128
// seven shifts leave 1, and the eighth gives 0xEDB88320.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        table[n] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

// Starts from all ones and inverts at the end, as the IEEE CRC-32 requires; a register started at
// 0 would not notice zero bytes added in front.
std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t size) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        c = kCrcTable[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

// Interleaves the signs so that small steps either way stay short as varints: 0, -1, 1, -2 become
// 0, 1, 2, 3. The shift is done unsigned, so the most negative value is handled too.
constexpr std::uint32_t Zigzag(std::int32_t value) {
    return (static_cast<std::uint32_t>(value) << 1) ^ (value < 0 ? 0xFFFFFFFFu : 0u);
}

// Undoes Zigzag: the low bit becomes a mask of all zeros or all ones. For 3, 1 ^ 0xFFFFFFFF is
// 0xFFFFFFFE, which is -2.
constexpr std::int32_t Unzigzag(std::uint32_t value) {
    return static_cast<std::int32_t>((value >> 1) ^ (0u - (value & 1)));
}

// Writes seven bits a byte, lowest first, with the top bit set on every byte but the last: 300
// becomes 0xAC 0x02. The result is always the shortest form, the only one Cursor::Varint accepts.
void PutVarint(std::vector<std::uint8_t>& out, std::uint32_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(value));
}

// The three signed controls go out as their two's complement bytes, which ControlsAt casts back in
// the same order.
void PutControls(std::vector<std::uint8_t>& out, const Controls& controls) {
    out.push_back(static_cast<std::uint8_t>(controls.turn));
    out.push_back(static_cast<std::uint8_t>(controls.climb));
    out.push_back(static_cast<std::uint8_t>(controls.look));
    out.push_back(controls.speed);
}

bool SameControls(const Controls& a, const Controls& b) {
    return a.turn == b.turn && a.climb == b.climb && a.look == b.look && a.speed == b.speed;
}

// Does nothing when no run is open, so no run of length 0 is ever written; SkipRuns would refuse
// one. The caller sets the next step afterwards, since the old one is encoded here.
void EndTimeRun(FlightRecorder& recorder) {
    if (recorder.timeRepeat > 0) {
        PutVarint(recorder.timeRuns, recorder.timeRepeat);
        PutVarint(recorder.timeRuns, Zigzag(recorder.timeStep));
        ++recorder.timeRunCount;
        recorder.timeRepeat = 0;
    }
}

void EndControlRun(FlightRecorder& recorder) {
    if (recorder.controlRepeat > 0) {
        PutVarint(recorder.controlRuns, recorder.controlRepeat);
        PutControls(recorder.controlRuns, recorder.controlsNow);
        ++recorder.controlRunCount;
        recorder.controlRepeat = 0;
    }
}

// A cursor over a record's bytes that says why it stopped.
struct Cursor {
    const std::uint8_t* bytes;
    std::size_t size;
    std::size_t at = 0;
    RecordFault fault = RecordFault::kNone;

    // Keeps the first fault and returns false, so that a caller can return the call itself.
    bool Fail(RecordFault why) {
        if (fault == RecordFault::kNone) {
            fault = why;
        }
        return false;
    }

    bool Byte(std::uint8_t& value) {
        if (at >= size) {
            return Fail(RecordFault::kTruncated);
        }
        value = bytes[at++];
        return true;
    }

    bool Varint(std::uint32_t& value) {
        value = 0;
        // Shifts 0, 7, 14, 21 and 28: at most five bytes, enough for 32 bits.
        for (int shift = 0; shift < 35; shift += 7) {
            std::uint8_t byte = 0;
            if (!Byte(byte)) {
                return false;
            }
            // The fifth byte holds the top 4 bits only, and no number is written longer than it
            // needs (a last byte of 0 after others).
            if (shift == 28 && byte > 0x0F) {
                return Fail(RecordFault::kMalformed);
            }
            value |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0) {
                // A lone 0 byte is the number 0, but 0x80 0x00 is a longer spelling of it and is
                // refused.
                return byte != 0 || shift == 0 || Fail(RecordFault::kMalformed);
            }
        }
        return Fail(RecordFault::kMalformed);
    }
};

// Reads `count` runs whose lengths must add up to `total`, each followed by `tail` bytes, from
// `cursor`; returns false on a fault.
bool SkipRuns(Cursor& cursor, std::uint32_t count, std::uint64_t total, std::size_t tail,
              bool tailIsVarint) {
    // Kept in 64 bits: a single length may be as large as 32 bits allow, and a wrapped sum could
    // seem to match the total.
    std::uint64_t sum = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t repeat = 0;
        if (!cursor.Varint(repeat)) {
            return false;
        }
        // With empty runs refused and the sum held to the total, the loop cannot go round more
        // than total + 1 times, however large `count` is.
        if (repeat == 0) {
            return cursor.Fail(RecordFault::kMalformed);
        }
        sum += repeat;
        if (sum > total) {
            return cursor.Fail(RecordFault::kMalformed);
        }
        if (tailIsVarint) {
            std::uint32_t step = 0;
            if (!cursor.Varint(step)) {
                return false;
            }
        } else {
            for (std::size_t b = 0; b < tail; ++b) {
                std::uint8_t byte = 0;
                if (!cursor.Byte(byte)) {
                    return false;
                }
            }
        }
    }
    return sum == total || cursor.Fail(RecordFault::kMalformed);
}

Controls ControlsAt(const std::uint8_t* bytes) {
    Controls controls;
    controls.turn = static_cast<std::int8_t>(bytes[0]);
    controls.climb = static_cast<std::int8_t>(bytes[1]);
    controls.look = static_cast<std::int8_t>(bytes[2]);
    controls.speed = bytes[3];
    return controls;
}

// Reads the next run of the time or the control runs at `at`, leaving `at` past it.
std::uint32_t RunLength(const std::uint8_t* bytes, std::size_t& at) {
    // The size given is the largest possible, so the end is never tested. This is only for runs
    // that SkipRuns has already walked within the real size.
    Cursor cursor{bytes, static_cast<std::size_t>(-1), at};
    std::uint32_t repeat = 0;
    cursor.Varint(repeat);
    at = cursor.at;
    return repeat;
}

}  // namespace

void StartRecording(FlightRecorder& recorder, const TerrainIdentity& terrain) {
    recorder = FlightRecorder{};
    recorder.terrain = terrain;
}

bool RecordFrame(FlightRecorder& recorder, std::int32_t elapsedMs, const Controls& controls) {
    // Tested before anything changes, so a refused frame leaves the recorder as it was.
    if (recorder.frames >= kMaxRecordFrames || !ControlsInRange(controls)) {
        return false;
    }
    if (recorder.frames == 0) {
        recorder.firstMs = elapsedMs;
    } else {
        // Subtracted unsigned, so that a clock passing from 2147483647 to -2147483648 gives a step
        // of 1 instead of a signed overflow. NextRecordedFrame adds it back the same way.
        const auto step = static_cast<std::int32_t>(static_cast<std::uint32_t>(elapsedMs) -
                                                    static_cast<std::uint32_t>(recorder.lastMs));
        // Times 0, 20, 40, 65 give steps 20, 20, 25: the fourth frame closes a run of two 20s and
        // opens one of 25. There is one step fewer than there are frames.
        if (recorder.timeRepeat == 0 || step != recorder.timeStep) {
            EndTimeRun(recorder);
            recorder.timeStep = step;
        }
        ++recorder.timeRepeat;
    }
    recorder.lastMs = elapsedMs;
    // The zero test matters for the first frame, when controlsNow holds only its default and no
    // run is open to extend.
    if (recorder.controlRepeat == 0 || !SameControls(controls, recorder.controlsNow)) {
        EndControlRun(recorder);
        recorder.controlsNow = controls;
    }
    ++recorder.controlRepeat;
    ++recorder.frames;
    return true;
}

// Replaces the control runs with one open run over all the frames so far. Recording can go on from
// here, and with no frames the run stays unopened.
void NeutralizeRecording(FlightRecorder& recorder) {
    recorder.controlRuns.clear();
    recorder.controlRunCount = 0;
    recorder.controlRepeat = recorder.frames;
    recorder.controlsNow = Controls{};
}

std::vector<std::uint8_t> RecordBytes(const FlightRecorder& recorder) {
    std::vector<std::uint8_t> out;
    if (recorder.frames == 0) {
        return out;
    }
    // The open runs are closed on a copy, so the recorder can take more frames and be written out
    // again later.
    FlightRecorder closed = recorder;
    EndTimeRun(closed);
    EndControlRun(closed);
    out.assign(kMagic, kMagic + sizeof kMagic);
    out.push_back(kRecordVersion);
    if (closed.terrain.builtin) {
        out.push_back(kTerrainNamed);
        const auto length = static_cast<std::uint8_t>(std::strlen(closed.terrain.name));
        out.push_back(length);
        out.insert(out.end(), closed.terrain.name, closed.terrain.name + length);
    } else {
        out.push_back(kTerrainDigest);
        out.insert(out.end(), closed.terrain.digest.begin(), closed.terrain.digest.end());
    }
    PutVarint(out, closed.frames);
    PutVarint(out, Zigzag(closed.firstMs));
    PutVarint(out, closed.timeRunCount);
    out.insert(out.end(), closed.timeRuns.begin(), closed.timeRuns.end());
    PutVarint(out, closed.controlRunCount);
    out.insert(out.end(), closed.controlRuns.begin(), closed.controlRuns.end());
    // Computed before its own four bytes are appended, so it covers everything from the magic to
    // the last control run.
    const std::uint32_t crc = Crc32(out.data(), out.size());
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
    }
    return out;
}

const char* RecordFaultText(RecordFault fault) {
    switch (fault) {
        case RecordFault::kNone:
            return "is a flight record";
        case RecordFault::kNotARecord:
            return "is not a flight record";
        case RecordFault::kVersion:
            return "is a flight record of a version this build does not read";
        case RecordFault::kTruncated:
            return "is cut short";
        case RecordFault::kMalformed:
            return "is damaged: a field holds what no record can";
        case RecordFault::kTooLong:
            return "holds more frames than a record may (a day at 50 a second)";
        case RecordFault::kChecksum:
            return "is damaged: its checksum does not match";
        case RecordFault::kControls:
            return "holds controls outside their ranges";
    }
    return "is not a flight record";
}

RecordFault OpenRecord(const std::uint8_t* bytes, std::size_t size, RecordReader& reader) {
    // Checks run in the order of the bytes, and `reader` is assigned only at the very end, so a
    // fault leaves it untouched.
    Cursor cursor{bytes, size};
    if (size < sizeof kMagic || std::memcmp(bytes, kMagic, sizeof kMagic) != 0) {
        return RecordFault::kNotARecord;
    }
    cursor.at = sizeof kMagic;
    std::uint8_t version = 0;
    if (!cursor.Byte(version)) {
        return cursor.fault;
    }
    // Tested ahead of the checksum, because another version's layout cannot be assumed to match
    // this one.
    if (version != kRecordVersion) {
        return RecordFault::kVersion;
    }
    RecordReader ready;
    ready.bytes = bytes;
    std::uint8_t kind = 0;
    if (!cursor.Byte(kind)) {
        return cursor.fault;
    }
    if (kind == kTerrainNamed) {
        std::uint8_t length = 0;
        if (!cursor.Byte(length)) {
            return cursor.fault;
        }
        // The cursor never passes the end, so this subtraction cannot wrap.
        if (size - cursor.at < length) {
            return RecordFault::kTruncated;
        }
        const auto* name = reinterpret_cast<const char*>(bytes + cursor.at);
        if (!TerrainNameWellFormed(name, length)) {
            return RecordFault::kMalformed;
        }
        ready.terrain.builtin = true;
        std::memcpy(ready.terrain.name, name, length);
        cursor.at += length;
    } else if (kind == kTerrainDigest) {
        if (size - cursor.at < ready.terrain.digest.size()) {
            return RecordFault::kTruncated;
        }
        std::memcpy(ready.terrain.digest.data(), bytes + cursor.at, ready.terrain.digest.size());
        cursor.at += ready.terrain.digest.size();
    } else {
        return RecordFault::kMalformed;
    }
    std::uint32_t firstMs = 0;
    std::uint32_t timeRuns = 0;
    if (!cursor.Varint(ready.frames)) {
        return cursor.fault;
    }
    if (ready.frames == 0) {
        return RecordFault::kMalformed;
    }
    if (ready.frames > kMaxRecordFrames) {
        return RecordFault::kTooLong;
    }
    if (!cursor.Varint(firstMs) || !cursor.Varint(timeRuns)) {
        return cursor.fault;
    }
    // Noted before SkipRuns moves the cursor on: this is where NextRecordedFrame starts reading
    // steps.
    ready.timeAt = cursor.at;
    // The count is at least 1 here, so the subtraction cannot wrap. A record of one frame must
    // have no time runs.
    if (!SkipRuns(cursor, timeRuns, ready.frames - 1, 0, true)) {
        return cursor.fault;
    }
    std::uint32_t controlRuns = 0;
    if (!cursor.Varint(controlRuns)) {
        return cursor.fault;
    }
    ready.controlAt = cursor.at;
    if (!SkipRuns(cursor, controlRuns, ready.frames, kControlBytes, false)) {
        return cursor.fault;
    }
    if (size - cursor.at < kChecksumBytes) {
        return RecordFault::kTruncated;
    }
    // The checksum must be the last thing in the buffer; trailing bytes are refused.
    if (size - cursor.at > kChecksumBytes) {
        return RecordFault::kMalformed;
    }
    const std::uint8_t* stored = bytes + cursor.at;
    // The top byte is widened to unsigned before its shift, since 0x80 or more moved up by 24 does
    // not fit a signed int.
    const std::uint32_t crc = static_cast<std::uint32_t>(stored[0]) | stored[1] << 8 |
                              stored[2] << 16 | static_cast<std::uint32_t>(stored[3]) << 24;
    if (crc != Crc32(bytes, cursor.at)) {
        return RecordFault::kChecksum;
    }
    // Every control run, now that the bytes are known to be as written.
    std::size_t at = ready.controlAt;
    for (std::uint32_t i = 0; i < controlRuns; ++i) {
        // Called only to move `at` past the length, onto the run's four control bytes.
        RunLength(bytes, at);
        if (!ControlsInRange(ControlsAt(bytes + at))) {
            return RecordFault::kControls;
        }
        at += kControlBytes;
    }
    ready.elapsedMs = Unzigzag(firstMs);
    reader = ready;
    return RecordFault::kNone;
}

bool NextRecordedFrame(RecordReader& reader, RecordedFrame& frame) {
    if (reader.read >= reader.frames) {
        return false;
    }
    // The first frame has no step before it; its time was set by OpenRecord. From 100, a run of
    // two 20s then gives 120 and 140.
    if (reader.read > 0) {
        if (reader.timeLeft == 0) {
            reader.timeLeft = RunLength(reader.bytes, reader.timeAt);
            std::uint32_t step = 0;
            // RunLength has left timeAt on the step, which follows the length. Reading unbounded
            // is sound because OpenRecord found the runs to add up to exactly the frames counted
            // here.
            Cursor cursor{reader.bytes, static_cast<std::size_t>(-1), reader.timeAt};
            cursor.Varint(step);
            reader.timeAt = cursor.at;
            reader.timeStep = Unzigzag(step);
        }
        --reader.timeLeft;
        reader.elapsedMs = static_cast<std::int32_t>(static_cast<std::uint32_t>(reader.elapsedMs) +
                                                     static_cast<std::uint32_t>(reader.timeStep));
    }
    // Unlike the times, the controls are needed from the first frame on, so their first run is
    // loaded at once.
    if (reader.controlLeft == 0) {
        reader.controlLeft = RunLength(reader.bytes, reader.controlAt);
        reader.controls = ControlsAt(reader.bytes + reader.controlAt);
        reader.controlAt += kControlBytes;
    }
    --reader.controlLeft;
    ++reader.read;
    frame.elapsedMs = reader.elapsedMs;
    frame.controls = reader.controls;
    return true;
}
