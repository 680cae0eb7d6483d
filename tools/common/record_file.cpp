// A flight record file read whole within its size limit, and opened.
#include "tools/common/record_file.h"

#include <cstdio>

#include "terrain/detail_image.h"
#include "tools/common/streams.h"

namespace {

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
    const std::string tooLarge = RecordFileName(path) + " is larger than any flight record (" +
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

std::string RecordFileName(const std::string& path) {
    return path == "-" ? std::string("standard input") : path;
}

bool LoadRecord(const std::string& path, std::vector<std::uint8_t>& bytes, RecordReader& reader,
                std::string& error) {
    if (!ReadRecordFile(path, bytes, error)) {
        return false;
    }
    const RecordFault fault = OpenRecord(bytes.data(), bytes.size(), reader);
    if (fault != RecordFault::kNone) {
        error = RecordFileName(path) + " " + RecordFaultText(fault);
        return false;
    }
    return true;
}
