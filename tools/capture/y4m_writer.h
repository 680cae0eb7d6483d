// --y4m: a YUV4MPEG2 stream, 4:4:4, BT.601 limited range.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/output_file.h"

struct Y4mStream {
    OutputFile file;
    std::vector<std::uint8_t> planes;  // Y, then Cb, then Cr, top row first
};

struct YCbCr {
    std::uint8_t y, cb, cr;
};

// BT.601 limited range in 8-bit fixed point: greys keep Cb = Cr = 128 and map 0..255 to 16..235.
YCbCr ToYCbCr(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// Opens `path` ("-": `standardOutput`) and writes the stream header, one frame per `frameMs`.
bool BeginY4mStream(const std::string& path, std::FILE* standardOutput, std::uint32_t frameMs,
                    Y4mStream& y4m, std::string& error);

// Appends one frame.
bool WriteY4mFrame(Y4mStream& y4m, const std::uint32_t* framebuffer, std::string& error);
