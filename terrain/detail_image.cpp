// Files read: regular files only; the detail file read: its first 65,536 bytes, the stream kept or
// closed.
#include "terrain/detail_image.h"

#include <sys/stat.h>

#include <cerrno>

bool NothingNamed(const char* path) {
    struct stat info;
#ifdef _WIN32
    // NOTE: the Windows C library has no lstat, so stat stands in there; making a symbolic link
    // on Windows takes a privilege that a user seldom has.
    const int result = stat(path, &info);
#else
    const int result = lstat(path, &info);
#endif
    return result != 0 && errno == ENOENT;
}

std::FILE* OpenRegularFile(const char* path, std::uint64_t* size) {
    struct stat info;
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode)) {
        return nullptr;
    }
    if (size != nullptr) {
        *size = static_cast<std::uint64_t>(info.st_size);
    }
    // Binary mode: no byte is translated and none ends the file early.
    return std::fopen(path, "rb");
}

bool ReadDetailFile(std::FILE*& stream, const char* path, DetailImage& image) {
    stream = OpenRegularFile(path);
    if (stream == nullptr) {
        return false;
    }
    // Unbuffered, so that nothing past the first 65,536 bytes is ever read.
    std::setvbuf(stream, nullptr, _IONBF, 0);
    // A short file or a read error stops here, keeping the bytes already read.
    std::fread(image.cells, 1, kMapCells, stream);
    return true;
}

bool ReadDetailAndClose(const char* path, DetailImage& image) {
    std::FILE* stream = nullptr;
    if (!ReadDetailFile(stream, path, image)) {
        return false;
    }
    std::fclose(stream);
    return true;
}

const char* DetailFileProblem(const char* path) {
    struct stat info;
    if (stat(path, &info) != 0) {
        return errno == ENOENT || errno == ENOTDIR ? "no such file" : "cannot be opened";
    }
    return S_ISREG(info.st_mode) ? "cannot be opened" : "not a regular file";
}

void LoadDetailImage(std::FILE*& stream, DetailImage& image) {
    if (NothingNamed(kDetailFileName)) {
        // Append mode creates the file empty and never truncates one that appeared meanwhile.
        if (std::FILE* created = std::fopen(kDetailFileName, "ab")) {
            std::fclose(created);
        }
    }
    ReadDetailFile(stream, kDetailFileName, image);
}
