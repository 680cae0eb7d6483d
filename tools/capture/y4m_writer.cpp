// --y4m: the frames as a YUV4MPEG2 stream, converted to 4:4:4 BT.601 limited range.
#include "tools/capture/y4m_writer.h"

#include <cstdio>

#include "tools/capture/frame_pixels.h"

namespace {

// The array also holds a terminating NUL, which must stay out of the stream, so the writer sends
// one byte less than its size.
const char kFrameHeader[] = "FRAME\n";

}  // namespace

YCbCr ToYCbCr(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    // For 8-bit inputs the results lie in 16..235 (Y) and 16..240 (Cb, Cr): no clamping needed.
    const int r = red, g = green, b = blue;
    // White gives (220 * 255 + 128) >> 8 = 219, plus 16 = 235. Each chroma row's weights sum to 0,
    // so a grey leaves only the rounding 128, which shifts to 0. Chroma sums can be negative,
    // hence the signed ints.
    return {static_cast<std::uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16),
            static_cast<std::uint8_t>(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128),
            static_cast<std::uint8_t>(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128)};
}

bool BeginY4mStream(const std::string& path, std::FILE* standardOutput, std::uint32_t frameMs,
                    Y4mStream& y4m, std::string& error) {
    // Sized once here; WriteY4mFrame fills these planes without checking their size.
    y4m.planes.resize(3 * kFramePixels);
    if (!OpenOutputFile("--y4m", path, standardOutput, y4m.file, error)) {
        return false;
    }
    char header[96];
    // The rate is the fraction 1000/frameMs, so 40 ms reads as 25 frames a second with no
    // rounding.
    const int length = std::snprintf(
        header, sizeof header, "YUV4MPEG2 W%d H%d F1000:%u Ip A1:1 C444 XCOLORRANGE=LIMITED\n",
        static_cast<int>(kFrameWidth), static_cast<int>(kFrameHeight),
        static_cast<unsigned>(frameMs));
    return WriteOutputFile(y4m.file, header, static_cast<std::size_t>(length), error);
}

bool WriteY4mFrame(Y4mStream& y4m, const std::uint32_t* framebuffer, std::string& error) {
    std::uint8_t* y = y4m.planes.data();
    std::uint8_t* cb = y + kFramePixels;
    std::uint8_t* cr = cb + kFramePixels;
    for (int row = 0; row < kFrameHeight; ++row) {
        const std::uint32_t* word = RowFromTop(framebuffer, row);
        for (int column = 0; column < kFrameWidth; ++column) {
            // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the casts drop
            // everything above.
            const YCbCr pixel = ToYCbCr(static_cast<std::uint8_t>(word[column] >> 16),
                                        static_cast<std::uint8_t>(word[column] >> 8),
                                        static_cast<std::uint8_t>(word[column]));
            *y++ = pixel.y;
            *cb++ = pixel.cb;
            *cr++ = pixel.cr;
        }
    }
    return WriteOutputFile(y4m.file, kFrameHeader, sizeof kFrameHeader - 1, error) &&
           WriteOutputFile(y4m.file, y4m.planes.data(), y4m.planes.size(), error);
}
