#include "tools/capture/png_writer.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "tools/capture/frame_pixels.h"

namespace fs = std::filesystem;

namespace {

bool WritePng(std::FILE* stream, const std::uint8_t* rgb) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kFrameWidth;
    image.height = kFrameHeight;
    image.format = PNG_FORMAT_RGB;
    image.flags = PNG_IMAGE_FLAG_FAST;
    const bool written = png_image_write_to_stdio(&image, stream, 0, rgb, 0, nullptr) != 0;
    png_image_free(&image);
    return written;
}

std::string FramePath(const PngSequence& png, std::uint32_t frame) {
    return (fs::path(png.dir) / PngFrameName(frame)).string();
}

}  // namespace

std::string PngFrameName(std::uint32_t frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06u.png", static_cast<unsigned>(frame));
    return name;
}

bool BeginPngSequence(const std::string& dir, PngSequence& png, std::string& error) {
    png = PngSequence{};
    png.dir = dir;
    png.rgb.resize(kRgbFrameBytes);
    std::error_code code;
    const fs::file_status status = fs::status(dir, code);
    if (status.type() == fs::file_type::not_found) {
        if (!fs::create_directory(dir, code)) {
            error = "--png " + dir + ": cannot create the directory (" + code.message() + ")";
            return false;
        }
        png.createdDir = true;
    } else if (status.type() != fs::file_type::directory) {
        error = "--png " + dir + ": not a directory";
        return false;
    }
    // A first file made and removed at once shows now whether the directory can be written.
    OutputFile probe;
    if (!OpenReplacement("--png", FramePath(png, 1), probe, error)) {
        FileError("--png", dir, "cannot write in the directory", error);
        DiscardPngSequence(png);
        return false;
    }
    DiscardOutputFile(probe);
    return true;
}

bool WritePngFrame(PngSequence& png, const std::uint32_t* framebuffer, std::string& error) {
    const auto frame = static_cast<std::uint32_t>(png.files.size() + 1);
    OutputFile& file = png.files.emplace_back();
    if (!OpenReplacement("--png", FramePath(png, frame), file, error)) {
        return false;
    }
    ToRgbTopRowFirst(framebuffer, png.rgb.data());
    if (!WritePng(file.stream, png.rgb.data())) {
        return FileError("--png", file.path, "cannot write", error);
    }
    return CloseOutputFile(file, error);
}

bool CommitPngSequence(PngSequence& png, std::string& error) {
    for (OutputFile& file : png.files) {
        if (!CommitOutputFile(file, error)) {
            return false;
        }
    }
    png.files.clear();
    return true;
}

void DiscardPngSequence(PngSequence& png) {
    for (OutputFile& file : png.files) {
        DiscardOutputFile(file);
    }
    png.files.clear();
    std::error_code code;
    if (png.createdDir) {
        fs::remove(png.dir, code);  // only succeeds while empty
        png.createdDir = false;
    }
}
