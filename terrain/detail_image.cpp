#include "terrain/detail_image.h"

bool ReadDetailFile(std::ifstream& stream, const std::filesystem::path& path, DetailImage& image) {
    // Only a regular file is read: opening a FIFO would block until a writer appears, and a
    // device or directory has no detail image to give.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return false;
    }
    // Unbuffered, so that nothing past the first 65,536 bytes is ever read.
    stream.rdbuf()->pubsetbuf(nullptr, 0);
    stream.open(path, std::ios::in | std::ios::binary);
    if (!stream.is_open()) {
        return false;
    }
    // A short file or a read error stops here, keeping the bytes already read.
    stream.read(reinterpret_cast<char*>(image.cells), kMapCells);
    return true;
}

void LoadDetailImage(std::ifstream& stream, DetailImage& image) {
    const std::filesystem::path path = kDetailFileName;
    std::error_code error;
    // A name that exists in any form, a dangling symbolic link included, is never created over.
    if (std::filesystem::symlink_status(path, error).type() ==
        std::filesystem::file_type::not_found) {
        // Append mode creates the file empty and never truncates one that appeared meanwhile.
        std::ofstream created(path, std::ios::out | std::ios::binary | std::ios::app);
    }
    ReadDetailFile(stream, path, image);
}
