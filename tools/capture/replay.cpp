// A record file read within its size limit, its terrain, and its frames' cameras in order.
#include "tools/capture/replay.h"

#include <cstdio>

#include "terrain/builtin_terrain.h"
#include "terrain/detail_image.h"
#include "terrain/terrain_identity.h"
#include "tools/common/streams.h"

namespace {

// The file as messages name it.
std::string Named(const std::string& path) {
    return path == "-" ? std::string("standard input") : path;
}

// Reads all of `stream` into `bytes`, up to one byte past the limit; false on a read error.
bool ReadLimited(std::FILE* stream, std::vector<std::uint8_t>& bytes) {
    constexpr std::size_t kChunk = 65536;
    bytes.clear();
    while (bytes.size() <= kMaxRecordFileBytes) {
        const std::size_t at = bytes.size();
        bytes.resize(at + kChunk);
        const std::size_t got = std::fread(bytes.data() + at, 1, kChunk, stream);
        bytes.resize(at + got);
        if (got < kChunk) {
            return std::ferror(stream) == 0;
        }
    }
    return true;
}

// Reads the file's bytes, refusing what is no regular file or larger than a record can be.
bool ReadRecordFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    const std::string tooLarge = Named(path) + " is larger than any flight record (" +
                                 std::to_string(kMaxRecordFileBytes) + " bytes)";
    if (path == "-") {
        if (!SetBinaryInput(stdin) || !ReadLimited(stdin, bytes)) {
            error = "standard input cannot be read";
            return false;
        }
    } else {
        std::uint64_t size = 0;
        std::FILE* stream = OpenRegularFile(path.c_str(), &size);
        if (stream == nullptr) {
            error = "--replay " + path + ": " + DetailFileProblem(path.c_str());
            return false;
        }
        if (size > kMaxRecordFileBytes) {
            std::fclose(stream);
            error = tooLarge;
            return false;
        }
        const bool read = ReadLimited(stream, bytes);
        std::fclose(stream);
        if (!read) {
            error = "--replay " + path + ": cannot be read";
            return false;
        }
    }
    // A file that grew while it was read, or a stream without a size to check first.
    if (bytes.size() > kMaxRecordFileBytes) {
        error = tooLarge;
        return false;
    }
    return true;
}

}  // namespace

bool LoadRecord(const std::string& path, std::vector<std::uint8_t>& bytes, RecordReader& reader,
                std::string& error) {
    if (!ReadRecordFile(path, bytes, error)) {
        return false;
    }
    const RecordFault fault = OpenRecord(bytes.data(), bytes.size(), reader);
    if (fault != RecordFault::kNone) {
        error = Named(path) + " " + RecordFaultText(fault);
        return false;
    }
    return true;
}

bool FindReplayTerrain(const std::string& path, const RecordReader& reader, bool detailGiven,
                       ReplayTerrain& terrain, std::string& error) {
    terrain = ReplayTerrain{};
    if (!reader.terrain.builtin) {
        return true;
    }
    const BuiltinTerrain* builtin = FindBuiltinTerrain(reader.terrain.name);
    if (builtin == nullptr) {
        error = Named(path) + " names an unknown terrain " + reader.terrain.name;
        return false;
    }
    terrain.builtin = !detailGiven;
    terrain.make = builtin->make;
    return true;
}

bool CheckReplayTerrain(const std::string& path, const RecordReader& reader,
                        const DetailImage& image, std::string& error) {
    if (IsTerrain(reader.terrain, image)) {
        return true;
    }
    error = Named(path) + " was flown over another terrain: " +
            (reader.terrain.builtin ? "the built-in terrain " + std::string(reader.terrain.name) +
                                          ", which needs no --detail"
                                    : std::string("give its detail image with --detail"));
    return false;
}

void NextReplayFrame(void* replay, CameraState& camera, ViewAngles& angles) {
    Replay& r = *static_cast<Replay*>(replay);
    RecordedFrame frame;
    NextRecordedFrame(r.reader, frame);
    angles = AdvanceSteeredCamera(r.camera, r.steer, frame.controls, frame.elapsedMs);
    camera = r.camera;
}
