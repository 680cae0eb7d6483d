// Reading the detail image: "pic.raw", 65,536 raw bytes, no header.
#pragma once

#include <cstdint>
#include <cstdio>

#include "terrain/map.h"

// The file the program reads its detail image from, in the working directory.
inline constexpr char kDetailFileName[] = "pic.raw";

// True when nothing at all, not even a dangling symbolic link, has the name `path`.
bool NothingNamed(const char* path);

// Opens `path` read-only in binary mode when it names a regular file, else gives null: opening a
// FIFO would block until a writer appears, and a device or directory holds no file to read.
// `size`, when given, receives the file's size.
std::FILE* OpenRegularFile(const char* path, std::uint64_t* size = nullptr);

// Opens `stream` read-only and unbuffered on `path` when it names a regular file and reads its
// first 65,536 bytes into `image`; entries the file does not supply are left as they are. Returns
// whether the file was opened; `stream` is then the caller's to close, otherwise it is null.
bool ReadDetailFile(std::FILE*& stream, const char* path, DetailImage& image);

// ReadDetailFile for a reader that keeps no stream: the file is closed again at once. Returns
// whether it was opened.
bool ReadDetailAndClose(const char* path, DetailImage& image);

// Why ReadDetailFile cannot open `path`, in a few words: "no such file", "not a regular file" or
// "cannot be opened".
const char* DetailFileProblem(const char* path);

// Opens `stream` on "pic.raw" in the working directory, creating it empty when no such name
// exists, and fills `image` from it. Never fails: whatever cannot be read leaves `image` as it is
// and `stream` null.
void LoadDetailImage(std::FILE*& stream, DetailImage& image);
