// Reading the detail image: "pic.raw", 65,536 raw bytes, no header.
#pragma once

#include <filesystem>
#include <fstream>

#include "terrain/map.h"

// The file the program reads its detail image from, in the working directory.
inline constexpr char kDetailFileName[] = "pic.raw";

// Opens `stream` read-only on `path` when it names a regular file and reads its first 65,536
// bytes into `image`; entries the file does not supply are left as they are. Returns whether the
// file was opened. The stream stays open for the caller to close.
bool ReadDetailFile(std::ifstream& stream, const std::filesystem::path& path, DetailImage& image);

// Opens `stream` on "pic.raw" in the working directory, creating it empty when no such name
// exists, and fills `image` from it. Never fails: whatever cannot be read leaves `image` as it is.
void LoadDetailImage(std::ifstream& stream, DetailImage& image);
