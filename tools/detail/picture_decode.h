// The pictures flyover-detail --from decodes itself, known by their first bytes: PNG, JPEG, WebP
// and GIF, each through its system library when the build found it. Decoding leaves colours as
// stored (no colour profile, gamma or EXIF orientation is applied), as the page does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class PictureFormat { kNone, kPng, kJpeg, kWebp, kGif, kSvg, kHeif };

// The format that `size` bytes starting a file name; kNone for anything else, a raw grey picture.
PictureFormat SniffPicture(const std::uint8_t* bytes, std::size_t size);

// A picture's pixels: `height` rows of `width`, 4 bytes each (red, green, blue, straight alpha).
struct DecodedPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// Decodes the whole file `file` (`size` bytes, of a format SniffPicture named) into `picture`:
// 8 bits a sample, the first frame of an animation. Refuses, by the size in its header before any
// pixel is decoded, a picture outside the limits of terrain/picture_grey.h, and a damaged or
// truncated file. On failure returns false with `error` set to one line (without the file name).
bool DecodePicture(PictureFormat format, const std::uint8_t* file, std::size_t size,
                   DecodedPicture& picture, std::string& error);

// For the decoders of each format: whether a picture of `width` x `height` is within the limits;
// when not, `error` says so. Then sizes `picture` for it.
bool SizePicture(const char* format, std::int64_t width, std::int64_t height,
                 DecodedPicture& picture, std::string& error);

// One decoder per format, given a whole file of that format; as DecodePicture.
bool DecodePng(const std::uint8_t* file, std::size_t size, DecodedPicture& picture,
               std::string& error);
bool DecodeJpeg(const std::uint8_t* file, std::size_t size, DecodedPicture& picture,
                std::string& error);
bool DecodeWebp(const std::uint8_t* file, std::size_t size, DecodedPicture& picture,
                std::string& error);
bool DecodeGif(const std::uint8_t* file, std::size_t size, DecodedPicture& picture,
               std::string& error);
