// WebP through libwebp: lossy or lossless, the first frame of an animation as the whole canvas
// shows it. The RIFF header must give the file's own size, so that a truncated file is refused.
#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>

#include "tools/detail/picture_decode.h"

namespace {

std::uint32_t LittleEndian32(const std::uint8_t* bytes) {
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

}  // namespace

bool DecodeWebp(const std::uint8_t* file, std::size_t size, DecodedPicture& picture,
                std::string& error) {
    if (size < 12 || LittleEndian32(file + 4) != size - 8) {
        error = "this WebP could not be decoded: its size is not the one its header gives";
        return false;
    }
    WebPData data{file, size};
    WebPDemuxer* demuxer = WebPDemux(&data);
    if (demuxer == nullptr) {
        error = "this WebP could not be decoded: it is damaged";
        return false;
    }
    const std::uint32_t width = WebPDemuxGetI(demuxer, WEBP_FF_CANVAS_WIDTH);
    const std::uint32_t height = WebPDemuxGetI(demuxer, WEBP_FF_CANVAS_HEIGHT);
    WebPDemuxDelete(demuxer);
    if (!SizePicture("WebP", width, height, picture, error)) {
        return false;
    }
    WebPAnimDecoderOptions options;
    WebPAnimDecoderOptionsInit(&options);
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    std::uint8_t* frame = nullptr;
    int timestamp = 0;
    const bool decoded = decoder != nullptr && WebPAnimDecoderGetNext(decoder, &frame, &timestamp);
    if (decoded) {
        std::memcpy(picture.rgba.data(), frame, picture.rgba.size());
    } else {
        error = "this WebP could not be decoded: it is damaged";
    }
    WebPAnimDecoderDelete(decoder);
    return decoded;
}
