#include "tools/capture/webp_writer.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include "tools/capture/frame_pixels.h"

namespace {

constexpr std::uint32_t kMaxFrameMs = 0xFFFFFF;  // a frame's duration field has 24 bits
constexpr std::uint64_t kMaxTimestampMs = 0x7FFFFFFF;

bool EncoderError(WebpAnimation& webp, std::string& error) {
    error = "--webp " + webp.file.path + ": encoding failed (" +
            WebPAnimEncoderGetError(webp.encoder) + ")";
    return false;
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
    webp.frameMs = static_cast<std::int32_t>(frameMs);
    webp.rgb.resize(kRgbFrameBytes);
    if (!OpenOutputFile("--webp", path, nullptr, webp.file, error)) {
        return false;
    }
    WebPAnimEncoderOptions options;
    WebPAnimEncoderOptionsInit(&options);
    options.allow_mixed = 0;
    webp.encoder = WebPAnimEncoderNew(kFrameWidth, kFrameHeight, &options);
    if (webp.encoder == nullptr) {
        error = "--webp " + path + ": cannot start the encoder";
        DiscardWebpAnimation(webp);
        return false;
    }
    return true;
}

bool WriteWebpFrame(WebpAnimation& webp, const std::uint32_t* framebuffer, std::string& error) {
    ToRgbTopRowFirst(framebuffer, webp.rgb.data());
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
    const bool added = WebPPictureImportRGB(&picture, webp.rgb.data(), 3 * kFrameWidth) &&
                       WebPAnimEncoderAdd(webp.encoder, &picture, webp.timestampMs, &config);
    WebPPictureFree(&picture);
    if (!added) {
        return EncoderError(webp, error);
    }
    webp.timestampMs += webp.frameMs;
    return true;
}

bool CommitWebpAnimation(WebpAnimation& webp, std::string& error) {
    WebPData data;
    WebPDataInit(&data);
    if (!WebPAnimEncoderAdd(webp.encoder, nullptr, webp.timestampMs, nullptr) ||
        !WebPAnimEncoderAssemble(webp.encoder, &data)) {
        return EncoderError(webp, error);
    }
    const bool written = WriteOutputFile(webp.file, data.bytes, data.size, error) &&
                         CommitOutputFile(webp.file, error);
    WebPDataClear(&data);
    WebPAnimEncoderDelete(webp.encoder);
    webp.encoder = nullptr;
    return written;
}

void DiscardWebpAnimation(WebpAnimation& webp) {
    if (webp.encoder != nullptr) {
        WebPAnimEncoderDelete(webp.encoder);
        webp.encoder = nullptr;
    }
    DiscardOutputFile(webp.file);
}
