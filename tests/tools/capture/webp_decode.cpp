// The WebP demuxer's animation decoder, each canvas copied out as it comes.
#include "tests/tools/capture/webp_decode.h"

#include <webp/demux.h>

// Runs the file through the WebP decoder and copies each canvas into the result. The valid flag is
// set once the canvas size is known, before any frame decodes, so a later failure shows only as
// fewer frames than frameCount.
DecodedWebp DecodeWebp(const std::vector<std::uint8_t>& file) {
    DecodedWebp decoded;
    const WebPData data = {file.data(), file.size()};
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) {
        return decoded;
    }
    options.color_mode = MODE_RGBA;
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    if (decoder == nullptr) {
        return decoded;
    }
    WebPAnimInfo info;
    if (WebPAnimDecoderGetInfo(decoder, &info)) {
        decoded.valid = true;
        decoded.width = info.canvas_width;
        decoded.height = info.canvas_height;
        decoded.frameCount = info.frame_count;
        decoded.loopCount = info.loop_count;
        // The leading size_t keeps the whole product in size_t; a 256 by 256 canvas takes 262,144
        // bytes.
        const std::size_t canvasBytes = std::size_t{4} * info.canvas_width * info.canvas_height;
        while (WebPAnimDecoderHasMoreFrames(decoder)) {
            std::uint8_t* rgba = nullptr;
            int timestamp = 0;
            if (!WebPAnimDecoderGetNext(decoder, &rgba, &timestamp)) {
                break;
            }
            // The decoder owns rgba and reuses it for the next frame, so the pixels are copied
            // here.
            decoded.frames.push_back(
                {std::vector<std::uint8_t>(rgba, rgba + canvasBytes), timestamp});
        }
    }
    WebPAnimDecoderDelete(decoder);
    return decoded;
}
