// Reading a picture as grey bytes and writing a detail image, as files or standard streams.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "terrain/map.h"

// Reads the grey picture (65,536 bytes, 256 rows of 256) of `path` ("-": `in`, untranslated) into
// `picture`: a PNG, JPEG, WebP or GIF file, known by its first bytes, decoded and made grey by
// MakePictureGrey; any other file must hold exactly 65,536 bytes, taken as they are. Unless
// `colour` is null, also writes the picture's colour map there (kColourMapBytes): by
// MakePictureColour, or for raw bytes each cell grey. On failure returns false with `error` set to
// one line naming the problem.
bool ReadPicture(const std::string& path, std::FILE* in, std::uint8_t* picture,
                 std::uint8_t* colour, std::string& error);

// One file flyover-detail writes: the option that names it ("" for the operand), its path ("-":
// standard output) and its bytes.
struct DetailOutput {
    std::string label;
    std::string path;
    const std::uint8_t* bytes;
    std::size_t size;
};

// Writes each of outputs[0..count) to its path (standard output is `out`, untranslated), each
// under a temporary name renamed into place only once all are complete, so that a failure before
// then leaves whatever was there. Every output is opened before any is written, and one written
// in place (standard output) comes last. Two outputs naming one file are refused before any is
// opened.
// On failure returns false with `error` set to one line naming the problem.
bool WriteDetailOutputs(const DetailOutput* outputs, int count, std::FILE* out, std::string& error);
