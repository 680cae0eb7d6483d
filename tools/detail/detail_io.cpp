#include "tools/detail/detail_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/common/streams.h"

namespace {

std::string NameOf(const std::string& path, const char* streamName) {
    return path == "-" ? std::string(streamName) : "'" + path + "'";
}

}  // namespace

bool ReadPicture(const std::string& path, std::uint8_t* picture, std::string& error) {
    const bool fromStdin = path == "-";
    const std::string name = NameOf(path, "standard input");
    if (fromStdin && !SetBinaryMode(stdin)) {
        error = "cannot switch standard input to binary";
        return false;
    }
    std::FILE* file = fromStdin ? stdin : std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "cannot open " + name + ": " + std::strerror(errno);
        return false;
    }
    std::size_t count = std::fread(picture, 1, kMapCells, file);
    // One byte more tells a longer file from an exact one.
    std::uint8_t extra = 0;
    if (count == kMapCells) {
        count += std::fread(&extra, 1, 1, file);
    }
    const bool failed = std::ferror(file) != 0;
    const int readErrno = errno;
    if (!fromStdin) {
        std::fclose(file);
    }
    if (failed) {
        error = "cannot read " + name + ": " + std::strerror(readErrno);
        return false;
    }
    if (count != kMapCells) {
        error = name + " holds " +
                (count > kMapCells ? "more than 65,536" : std::to_string(count)) +
                " bytes; a picture is 256x256 grey bytes, 65,536 in all";
        return false;
    }
    return true;
}

bool WriteDetailImage(const std::string& path, const DetailImage& image, std::string& error) {
    const bool toStdout = path == "-";
    const std::string name = NameOf(path, "standard output");
    if (toStdout && !SetBinaryMode(stdout)) {
        error = "cannot switch standard output to binary";
        return false;
    }
    std::FILE* file = toStdout ? stdout : std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot open " + name + ": " + std::strerror(errno);
        return false;
    }
    if (std::fwrite(image.cells, 1, sizeof image.cells, file) != sizeof image.cells) {
        error = "cannot write " + name + ": " + std::strerror(errno);
        if (!toStdout) {
            std::fclose(file);
        }
        return false;
    }
    if ((toStdout ? std::fflush(file) : std::fclose(file)) != 0) {
        error = "cannot write " + name + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
