// --webp: the frames as one lossless animated WebP, each encoded as it comes.
#include "tools/capture/webp_writer.h"

#include <webp/encode.h>

#include <cstdio>
#include <cstring>

#include "tools/capture/frame_pixels.h"

namespace {

// The animated WebP container: "RIFF", the size of all that follows it, "WEBP", then chunks of a
// four-letter tag, a 32-bit little-endian size and that many bytes (padded to an even count).
// VP8X says the file is animated and gives the canvas, ANIM the background and loop count, and
// each frame is an ANMF chunk around the VP8L chunk of one lossless still image. Nothing but the
// RIFF size depends on what follows, so each frame is written as soon as it is encoded.
constexpr std::size_t kChunkHeaderBytes = 8;
constexpr std::size_t kVp8xBytes = 10;
constexpr std::size_t kAnimBytes = 6;
constexpr std::size_t kAnmfHeaderBytes = 16;  // before the frame's own chunks
constexpr std::size_t kRiffHeaderBytes = 12;  // "RIFF", size, "WEBP"
constexpr std::uint8_t kVp8xAnimation = 0x02;
constexpr std::uint8_t kAnmfNoBlending = 0x02;   // each frame replaces the canvas; no disposal
constexpr std::uint32_t kMaxFrameMs = 0xFFFFFF;  // a frame's duration field has 24 bits
constexpr std::uint64_t kMaxTimestampMs = 0x7FFFFFFF;

// Writes the low `bytes` bytes of `value`, least significant first; returns the end.
std::uint8_t* PutLittleEndian(std::uint8_t* at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        *at++ = static_cast<std::uint8_t>(value >> (8 * i));
    }
    return at;
}

std::uint8_t* Put24(std::uint8_t* at, std::uint32_t value) {
    return PutLittleEndian(at, value, 3);
}

std::uint8_t* Put32(std::uint8_t* at, std::uint32_t value) {
    return PutLittleEndian(at, value, 4);
}

std::uint8_t* PutChunkHeader(std::uint8_t* at, const char (&tag)[5], std::uint32_t size) {
    std::memcpy(at, tag, 4);
    return Put32(at + 4, size);
}

// libwebp's output callback: appends to the frame's buffer.
int AppendEncoded(const std::uint8_t* data, std::size_t size, const WebPPicture* picture) {
    auto& encoded = *static_cast<std::vector<std::uint8_t>*>(picture->custom_ptr);
    encoded.insert(encoded.end(), data, data + size);
    return 1;
}

// Encodes one frame as a whole lossless WebP file into webp.encoded.
bool EncodeFrame(WebpAnimation& webp, std::string& error) {
    WebPConfig config;
    WebPConfigInit(&config);
    config.lossless = 1;
    config.exact = 1;
    // The least effort: four times as fast as the default and still exact, at a sixth more size.
    config.method = 0;
    config.quality = 0.0f;
    WebPPicture picture;
    WebPPictureInit(&picture);
    picture.width = kFrameWidth;
    picture.height = kFrameHeight;
    picture.use_argb = 1;
    picture.writer = AppendEncoded;
    picture.custom_ptr = &webp.encoded;
    webp.encoded.clear();
    const bool encoded = WebPPictureImportRGB(&picture, webp.rgb.data(), 3 * kFrameWidth) &&
                         WebPEncode(&config, &picture);
    const int code = picture.error_code;
    WebPPictureFree(&picture);
    // A lossless image without alpha or metadata is the simple form: RIFF, then one VP8L chunk.
    if (!encoded || webp.encoded.size() < kRiffHeaderBytes + kChunkHeaderBytes ||
        std::memcmp(webp.encoded.data() + kRiffHeaderBytes, "VP8L", 4) != 0) {
        error = "--webp " + webp.file.path + ": encoding failed (libwebp error " +
                std::to_string(code) + ")";
        return false;
    }
    return true;
}

}  // namespace

bool BeginWebpAnimation(const std::string& path, std::uint32_t frames, std::uint32_t frameMs,
                        WebpAnimation& webp, std::string& error) {
    webp = WebpAnimation{};
    if (frameMs > kMaxFrameMs) {
        error = "--webp: an interval above " + std::to_string(kMaxFrameMs) + " ms cannot be stored";
        return false;
    }
    if (std::uint64_t{frames} * frameMs > kMaxTimestampMs) {
        error = "--webp: the animation would last more than 2^31 ms";
        return false;
    }
    webp.frameMs = frameMs;
    webp.rgb.resize(kRgbFrameBytes);
    if (!OpenOutputFile("--webp", path, nullptr, webp.file, error)) {
        return false;
    }
    // NOTE: a pipe or terminal cannot seek, and the RIFF size is only known at the end.
    if (std::fseek(webp.file.stream, 0, SEEK_CUR) != 0) {
        FileError("--webp", path,
                  "cannot hold an animation, which is finished by writing its size at the start; "
                  "name a regular file",
                  error);
        DiscardOutputFile(webp.file);
        return false;
    }
    std::uint8_t header[kRiffHeaderBytes + 2 * kChunkHeaderBytes + kVp8xBytes + kAnimBytes] = {};
    std::uint8_t* at = PutChunkHeader(header, "RIFF", 0);  // the size is written at the end
    std::memcpy(at, "WEBP", 4);
    at = PutChunkHeader(at + 4, "VP8X", kVp8xBytes);
    *at = kVp8xAnimation;
    at = Put24(Put24(at + 4, kFrameWidth - 1), kFrameHeight - 1);
    at = PutChunkHeader(at, "ANIM", kAnimBytes);
    Put32(at, 0xFFFFFFFF);  // a white, opaque background; the loop count after it, 0, is forever
    webp.riffBytes = sizeof header - kChunkHeaderBytes;
    return WriteOutputFile(webp.file, header, sizeof header, error);
}

bool WriteWebpFrame(WebpAnimation& webp, const std::uint32_t* framebuffer, std::string& error) {
    ToRgbTopRowFirst(framebuffer, webp.rgb.data());
    if (!EncodeFrame(webp, error)) {
        return false;
    }
    const std::size_t imageBytes = webp.encoded.size() - kRiffHeaderBytes;  // even, as RIFF pads
    const std::uint64_t chunkBytes = kChunkHeaderBytes + kAnmfHeaderBytes + imageBytes;
    if (webp.riffBytes + chunkBytes > kMaxWebpRiffBytes) {
        error = "--webp " + webp.file.path + ": the animation would pass 4 GiB, the most a WebP " +
                "file holds";
        return false;
    }
    std::uint8_t header[kChunkHeaderBytes + kAnmfHeaderBytes] = {};
    std::uint8_t* at =
        PutChunkHeader(header, "ANMF", static_cast<std::uint32_t>(kAnmfHeaderBytes + imageBytes));
    at = Put24(Put24(at + 6, kFrameWidth - 1), kFrameHeight - 1);  // at (0, 0)
    *Put24(at, webp.frameMs) = kAnmfNoBlending;
    webp.riffBytes += chunkBytes;
    return WriteOutputFile(webp.file, header, sizeof header, error) &&
           WriteOutputFile(webp.file, webp.encoded.data() + kRiffHeaderBytes, imageBytes, error);
}

bool CommitWebpAnimation(WebpAnimation& webp, std::string& error) {
    std::uint8_t size[4];
    Put32(size, static_cast<std::uint32_t>(webp.riffBytes));
    if (std::fseek(webp.file.stream, 4, SEEK_SET) != 0) {
        return FileError("--webp", webp.file.path, "seek failed", error);
    }
    return WriteOutputFile(webp.file, size, sizeof size, error) &&
           CommitOutputFile(webp.file, error);
}

void DiscardWebpAnimation(WebpAnimation& webp) {
    DiscardOutputFile(webp.file);
}
