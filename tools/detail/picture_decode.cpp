// The pictures flyover-detail --from decodes, known by their first bytes, each by its library.
#include "tools/detail/picture_decode.h"

#include <cstring>

#include "terrain/picture_grey.h"

namespace {

// Tells a picture's format from its leading bytes and hands the file to the decoder for that
// format. SniffPicture's answer goes into DecodePicture, which refuses SVG and HEIF and picks
// among the decoders this build has; SizePicture checks dimensions and prepares the pixel buffer.
// The signature tests go through StartsWith, which checks the length first, so a short or empty
// input simply does not match. Its text ends at the first zero byte, so a signature containing one
// cannot be tested with it.
bool StartsWith(const std::uint8_t* bytes, std::size_t size, std::size_t at, const char* text) {
    const std::size_t length = std::strlen(text);
    return size >= at + length && std::memcmp(bytes + at, text, length) == 0;
}

// SVG is text: an XML declaration or an <svg> element after any byte-order mark and blanks.
bool IsSvg(const std::uint8_t* bytes, std::size_t size) {
    std::size_t at = StartsWith(bytes, size, 0, "\xef\xbb\xbf") ? 3 : 0;
    // strchr also finds the terminating zero of its string, so without the last test zero bytes
    // would pass as blanks and a raw picture starting with black pixels would be skipped through.
    while (at < size && std::strchr(" \t\r\n", bytes[at]) != nullptr && bytes[at] != 0) {
        ++at;
    }
    return StartsWith(bytes, size, at, "<?xml") || StartsWith(bytes, size, at, "<svg");
}

// HEIC, HEIF and AVIF: an ISO media file whose "ftyp" box names one of their brands.
bool IsHeif(const std::uint8_t* bytes, std::size_t size) {
    // The first four bytes hold the box's size, so its type is at 4 and the major brand at 8. The
    // compatible brands further on are not looked at.
    if (!StartsWith(bytes, size, 4, "ftyp")) {
        return false;
    }
    for (const char* brand :
         {"heic", "heix", "hevc", "heim", "heis", "mif1", "msf1", "avif", "avis"}) {
        if (StartsWith(bytes, size, 8, brand)) {
            return true;
        }
    }
    return false;
}

// 40000000 as "40,000,000".
std::string Grouped(std::int64_t n) {
    const std::string digits = std::to_string(n);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits left are a multiple of three: 1234567 gets one
        // before index 1 and one before index 4. Testing i > 0 keeps 123456 from starting with a
        // comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            grouped += ',';
        }
        grouped += digits[i];
    }
    return grouped;
}

const char* FormatName(PictureFormat format) {
    switch (format) {
        case PictureFormat::kPng:
            return "PNG";
        case PictureFormat::kJpeg:
            return "JPEG";
        case PictureFormat::kWebp:
            return "WebP";
        case PictureFormat::kGif:
            return "GIF";
        default:
            return "";
    }
}

}  // namespace

// Needs only the start of a file, so ReadPicture can call it before reading the rest. kNone makes
// ReadPicture treat the bytes as raw grey.
PictureFormat SniffPicture(const std::uint8_t* bytes, std::size_t size) {
    if (StartsWith(bytes, size, 0, "\x89PNG\r\n\x1a\n")) {
        return PictureFormat::kPng;
    }
    if (StartsWith(bytes, size, 0, "\xff\xd8\xff")) {
        return PictureFormat::kJpeg;
    }
    if (StartsWith(bytes, size, 0, "GIF87a") || StartsWith(bytes, size, 0, "GIF89a")) {
        return PictureFormat::kGif;
    }
    // RIFF also holds other kinds of media, such as WAV, so the form name at 8, after the four
    // size bytes, has to match too.
    if (StartsWith(bytes, size, 0, "RIFF") && StartsWith(bytes, size, 8, "WEBP")) {
        return PictureFormat::kWebp;
    }
    if (IsSvg(bytes, size)) {
        return PictureFormat::kSvg;
    }
    return IsHeif(bytes, size) ? PictureFormat::kHeif : PictureFormat::kNone;
}

// Judges the size while it is still 64 bits wide, before narrowing it to int or allocating
// anything; a refused size leaves the picture untouched.
bool SizePicture(const char* format, std::int64_t width, std::int64_t height,
                 DecodedPicture& picture, std::string& error) {
    const std::string named = "a " + Grouped(width) + "x" + Grouped(height) + " " + format;
    switch (CheckPictureSize(width, height)) {
        case PictureSize::kTooLarge:
            error = named + " is too large to decode safely (at most " + Grouped(kPictureMaxSide) +
                    " pixels a side and " + Grouped(kPictureMaxPixels / 1000000) + " megapixels)";
            return false;
        case PictureSize::kTooSmall:
            error = named + " is too small to make terrain from (at least " +
                    std::to_string(kPictureMinSide) + "x" + std::to_string(kPictureMinSide) + ")";
            return false;
        case PictureSize::kFits:
            break;
    }
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    // Four bytes a pixel, all zero to begin with: 1000x500 takes 2,000,000 bytes. Whatever the
    // vector held before is replaced.
    picture.rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    return true;
}

bool DecodePicture(PictureFormat format, const std::uint8_t* file, std::size_t size,
                   DecodedPicture& picture, std::string& error) {
    // Stays null when the format's case below is not compiled in, which is how a decoder left out
    // of the build is noticed.
    bool (*decode)(const std::uint8_t*, std::size_t, DecodedPicture&, std::string&) = nullptr;
    switch (format) {
        // SVG and HEIF are recognised only to be refused with their own reason; as kNone they
        // would get ReadPicture's message about the byte count.
        case PictureFormat::kSvg:
            error = "SVG pictures cannot be used: they have no fixed pixels";
            return false;
        case PictureFormat::kHeif:
            error =
                "HEIC, HEIF and AVIF pictures cannot be used: they do not decode to the same "
                "pixels everywhere";
            return false;
#ifdef FLYOVER_DETAIL_PNG
        case PictureFormat::kPng:
            decode = DecodePng;
            break;
#endif
#ifdef FLYOVER_DETAIL_JPEG
        case PictureFormat::kJpeg:
            decode = DecodeJpeg;
            break;
#endif
#ifdef FLYOVER_DETAIL_WEBP
        case PictureFormat::kWebp:
            decode = DecodeWebp;
            break;
#endif
#ifdef FLYOVER_DETAIL_GIF
        case PictureFormat::kGif:
            decode = DecodeGif;
            break;
#endif
        default:
            break;
    }
    if (decode == nullptr) {
        error = std::string("this build of flyover-detail reads no ") + FormatName(format) +
                " pictures; convert it to 65,536 raw grey bytes";
        return false;
    }
    return decode(file, size, picture, error);
}
