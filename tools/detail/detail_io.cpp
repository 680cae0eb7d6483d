#include "tools/detail/detail_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/common/output_file.h"
#include "tools/common/streams.h"

bool ReadPicture(const std::string& path, std::FILE* in, std::uint8_t* picture,
                 std::string& error) {
    const bool fromStdin = path == "-";
    const std::string name = fromStdin ? std::string("standard input") : "'" + path + "'";
    if (fromStdin && !SetBinaryInput(in)) {
        error = "cannot switch standard input to binary";
        return false;
    }
    std::FILE* file = fromStdin ? in : std::fopen(path.c_str(), "rb");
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

bool WriteDetailImage(const std::string& path, const DetailImage& image, std::FILE* out,
                      std::string& error) {
    OutputFile file;
    if (!OpenOutputFile("", path, out, file, error) ||
        !WriteOutputFile(file, image.cells, sizeof image.cells, error) ||
        !CommitOutputFile(file, error)) {
        DiscardOutputFile(file);
        return false;
    }
    return true;
}
