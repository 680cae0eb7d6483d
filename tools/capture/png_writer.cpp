// --png: each frame an RGB PNG in a directory that replaces the old one whole.
#include "tools/capture/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "display/replace_file.h"
#include "tools/capture/frame_pixels.h"

namespace {

// BeginPngSequence passes this pair on as well as PngFrameName, so a change also affects which
// existing directories count as holding only frames.
constexpr char kPrefix[] = "frame-";
constexpr char kSuffix[] = ".png";

bool WritePng(std::FILE* stream, const std::uint8_t* rgb) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kFrameWidth;
    image.height = kFrameHeight;
    image.format = PNG_FORMAT_RGB;
    // Favours encoding speed over file size; the pixels are stored without loss either way.
    image.flags = PNG_IMAGE_FLAG_FAST;
    // A row stride of 0 means rows packed without padding, top row first, which is how
    // ToRgbTopRowFirst lays them out.
    const bool written = png_image_write_to_stdio(&image, stream, 0, rgb, 0, nullptr) != 0;
    png_image_free(&image);
    return written;
}

bool Fail(const PngSequence& png, const std::string& reason, std::string& error) {
    error = "--png " + png.dir + ": " + reason;
    return false;
}

}  // namespace

std::string PngFrameName(std::uint32_t frame) {
    return NumberedFileName(kPrefix, frame, kSuffix);
}

bool BeginPngSequence(const std::string& dir, PngSequence& png, std::string& error) {
    png = PngSequence{};
    png.dir = dir;
    // Sized once here and overwritten by each frame.
    png.rgb.resize(kRgbFrameBytes);
    std::string reason;
    if (!BeginDirectoryReplacement(dir, kPrefix, kSuffix, png.replacement, reason)) {
        // Fail names `png.dir` in its message, so the directory is cleared only afterwards.
        Fail(png, reason, error);
        png.dir.clear();
        return false;
    }
    return true;
}

bool WritePngFrame(PngSequence& png, const std::uint32_t* framebuffer, std::string& error) {
    const int fd = CreateNextFile(png.replacement);
    std::FILE* stream = fd >= 0 ? StreamOf(fd) : nullptr;
    if (stream == nullptr) {
        return Fail(png, std::string("cannot create a frame (") + std::strerror(errno) + ")",
                    error);
    }
    ToRgbTopRowFirst(framebuffer, png.rgb.data());
    // The order matters: fflush hands the stream's buffered bytes to the descriptor, and a sync
    // before it would miss them. A failure at one step skips the rest.
    bool written = WritePng(stream, png.rgb.data()) && std::fflush(stream) == 0 && SyncFile(fd);
    const int cause = errno;
    // fclose stands on the left so that it runs even after a failed write; the other order would
    // leave the stream open.
    written = std::fclose(stream) == 0 && written;
    if (!written) {
        errno = cause;
        return Fail(png, std::string("cannot write a frame (") + std::strerror(errno) + ")", error);
    }
    return true;
}

bool CommitPngSequence(PngSequence& png, std::string& error) {
    std::string reason;
    if (!FinishDirectoryReplacement(png.replacement, reason)) {
        return Fail(png, reason, error);
    }
    // Reached only on success; after a failure `dir` and the replacement are kept for
    // DiscardPngSequence.
    png.dir.clear();
    return true;
}

void DiscardPngSequence(PngSequence& png) {
    AbandonDirectoryReplacement(png.replacement);
    png.dir.clear();
}
