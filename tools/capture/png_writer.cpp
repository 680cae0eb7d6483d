#include "tools/capture/png_writer.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "tools/capture/frame_pixels.h"
#include "tools/capture/output_file.h"

namespace fs = std::filesystem;

namespace {

bool WritePng(const std::string& path, const std::uint8_t* rgb) {
    std::FILE* stream = std::fopen(path.c_str(), "wb");
    if (stream == nullptr) {
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kFrameWidth;
    image.height = kFrameHeight;
    image.format = PNG_FORMAT_RGB;
    image.flags = PNG_IMAGE_FLAG_FAST;
    const bool written = png_image_write_to_stdio(&image, stream, 0, rgb, 0, nullptr) != 0;
    png_image_free(&image);
    return std::fclose(stream) == 0 && written;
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
    const std::string probe = TemporaryNameFor((fs::path(dir) / PngFrameName(1)).string());
    std::FILE* stream = std::fopen(probe.c_str(), "wb");
    if (stream == nullptr) {
        FileError("--png", dir, "cannot write in the directory", error);
        DiscardPngSequence(png);
        return false;
    }
    std::fclose(stream);
    fs::remove(probe, code);
    return true;
}

bool WritePngFrame(PngSequence& png, const std::uint32_t* framebuffer, std::string& error) {
    const auto frame = static_cast<std::uint32_t>(png.tempPaths.size() + 1);
    const std::string path = (fs::path(png.dir) / PngFrameName(frame)).string();
    png.tempPaths.push_back(TemporaryNameFor(path));
    ToRgbTopRowFirst(framebuffer, png.rgb.data());
    if (!WritePng(png.tempPaths.back(), png.rgb.data())) {
        return FileError("--png", path, "cannot write", error);
    }
    return true;
}

bool CommitPngSequence(PngSequence& png, std::string& error) {
    for (std::size_t i = 0; i < png.tempPaths.size(); ++i) {
        const fs::path path = fs::path(png.dir) / PngFrameName(static_cast<std::uint32_t>(i + 1));
        std::error_code code;
        fs::rename(png.tempPaths[i], path, code);
        if (code) {
            error =
                "--png " + path.string() + ": cannot rename into place (" + code.message() + ")";
            return false;
        }
    }
    png.tempPaths.clear();
    return true;
}

void DiscardPngSequence(PngSequence& png) {
    std::error_code code;
    for (const std::string& path : png.tempPaths) {
        fs::remove(path, code);
    }
    png.tempPaths.clear();
    if (png.createdDir) {
        fs::remove(png.dir, code);  // only succeeds while empty
        png.createdDir = false;
    }
}
