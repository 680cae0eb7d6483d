// --raw: the framebuffers as they lie in memory, one after another.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/output_file.h"

struct RawStream {
    OutputFile file;
    std::vector<std::uint8_t> bytes;
};

// Opens `path` ("-": `standardOutput`) for the frames.
bool BeginRawStream(const std::string& path, std::FILE* standardOutput, RawStream& raw,
                    std::string& error);

// Appends one framebuffer as little-endian 32-bit words.
bool WriteRawFrame(RawStream& raw, const std::uint32_t* framebuffer, std::string& error);
