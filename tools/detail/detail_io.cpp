// flyover-detail's files and streams: a picture read as grey bytes, the detail image written.
#include "tools/detail/detail_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <algorithm>
#include <vector>

#include "terrain/picture_colour.h"
#include "terrain/picture_grey.h"
#include "tools/common/output_file.h"
#include "tools/common/streams.h"
#include "tools/detail/picture_decode.h"

namespace {

// No picture within the size limits needs a larger file.
constexpr std::size_t kMaxPictureFileBytes = std::size_t{512} << 20;

// The grey picture of a picture file read whole: `count` bytes of `format`, from `name`.
bool GreyFromFile(const std::string& name, const std::uint8_t* bytes, std::size_t count,
                  PictureFormat format, std::uint8_t* picture, std::uint8_t* colour,
                  std::string& error) {
    if (count > kMaxPictureFileBytes) {
        error = name + " holds more than 512 MiB, more than any picture within the size limits";
        return false;
    }
    DecodedPicture decoded;
    if (!DecodePicture(format, bytes, count, decoded, error)) {
        error = name + ": " + error;
        return false;
    }
    MakePictureGrey(decoded.rgba.data(), decoded.width, decoded.height, picture);
    if (colour != nullptr) {
        MakePictureColour(decoded.rgba.data(), decoded.width, decoded.height, colour);
    }
    return true;
}

}  // namespace

bool ReadPicture(const std::string& path, std::FILE* in, std::uint8_t* picture,
                 std::uint8_t* colour, std::string& error) {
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
    // One byte more than a raw picture tells a longer file from an exact one; a picture file is
    // read on to its end.
    std::vector<std::uint8_t> bytes(kMapCells + 1);
    std::size_t count = std::fread(bytes.data(), 1, bytes.size(), file);
    const PictureFormat format = SniffPicture(bytes.data(), count);
    while (format != PictureFormat::kNone && count == bytes.size() &&
           bytes.size() <= kMaxPictureFileBytes) {
        bytes.resize(std::min(2 * bytes.size(), kMaxPictureFileBytes + 1));
        count += std::fread(bytes.data() + count, 1, bytes.size() - count, file);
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
    if (format != PictureFormat::kNone) {
        return GreyFromFile(name, bytes.data(), count, format, picture, colour, error);
    }
    if (count != kMapCells) {
        const std::string held = count > kMapCells ? "more than 65,536 bytes"
                                 : count == 1      ? "1 byte"
                                                   : std::to_string(count) + " bytes";
        error = name + " holds " + held +
                "; a picture is 256x256 grey bytes, 65,536 in all, or a PNG, JPEG, WebP or GIF";
        return false;
    }
    std::copy(bytes.begin(), bytes.begin() + kMapCells, picture);
    if (colour != nullptr) {
        GreyColourMap(picture, colour);
    }
    return true;
}

bool WriteDetailOutputs(const DetailOutput* outputs, int count, std::FILE* out,
                        std::string& error) {
    for (int i = 0; i < count; ++i) {
        for (int j = i + 1; j < count; ++j) {
            if (SameOutput(outputs[i].path, outputs[j].path, out)) {
                error = "two outputs name the same file " + outputs[j].path;
                return false;
            }
        }
    }
    std::vector<OutputFile> files(static_cast<std::size_t>(count));
    bool written = true;
    for (int i = 0; i < count && written; ++i) {
        written = OpenOutputFile(outputs[i].label, outputs[i].path, out, files[i], error);
    }
    // Outputs written in place (standard output, a pipe, a device) cannot be taken back, so they
    // are written last, once every file that can still be discarded is complete.
    for (const bool inPlace : {false, true}) {
        for (int i = 0; i < count && written; ++i) {
            if (files[i].replacement.temporary.empty() == inPlace) {
                written = WriteOutputFile(files[i], outputs[i].bytes, outputs[i].size, error) &&
                          CloseOutputFile(files[i], error);
            }
        }
    }
    for (int i = 0; i < count && written; ++i) {
        written = CommitOutputFile(files[i], error);
    }
    if (!written) {
        for (OutputFile& file : files) {
            DiscardOutputFile(file);
        }
    }
    return written;
}
