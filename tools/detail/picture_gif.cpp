// GIF through giflib: the first frame laid on a transparent screen of the size the file gives, its
// transparent colour left transparent. The file must end with the GIF trailer, as the page demands.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "tools/detail/picture_decode.h"

namespace {

struct GifSource {
    const std::uint8_t* file;
    std::size_t size;
    std::size_t at;
};

int ReadGifBytes(GifFileType* gif, GifByteType* out, int length) {
    auto& source = *static_cast<GifSource*>(gif->UserData);
    const std::size_t count = std::min(source.size - source.at, static_cast<std::size_t>(length));
    std::memcpy(out, source.file + source.at, count);
    source.at += count;
    return static_cast<int>(count);
}

std::string GifFailure(int code) {
    const char* reason = GifErrorString(code);
    return std::string("this GIF could not be decoded: ") +
           (reason != nullptr ? reason : "damaged");
}

// Lays the first frame of `gif` (read whole) on `picture`, sized for its screen.
void LayFirstFrame(const GifFileType& gif, DecodedPicture& picture) {
    const SavedImage& frame = gif.SavedImages[0];
    const ColorMapObject* colours =
        frame.ImageDesc.ColorMap != nullptr ? frame.ImageDesc.ColorMap : gif.SColorMap;
    GraphicsControlBlock control{};
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(const_cast<GifFileType*>(&gif), 0, &control);
    const GifImageDesc& place = frame.ImageDesc;
    for (int y = std::max(0, -place.Top); y < place.Height; ++y) {
        const int row = place.Top + y;
        if (row >= picture.height) {
            break;
        }
        for (int x = std::max(0, -place.Left); x < place.Width && place.Left + x < picture.width;
             ++x) {
            const int index = frame.RasterBits[static_cast<std::size_t>(y) * place.Width + x];
            if (index == control.TransparentColor || colours == nullptr ||
                index >= colours->ColorCount) {
                continue;
            }
            const GifColorType& colour = colours->Colors[index];
            std::uint8_t* pixel =
                picture.rgba.data() + (static_cast<std::size_t>(row) * picture.width +
                                       static_cast<std::size_t>(place.Left + x)) *
                                          4;
            pixel[0] = colour.Red;
            pixel[1] = colour.Green;
            pixel[2] = colour.Blue;
            pixel[3] = 0xff;
        }
    }
}

}  // namespace

bool DecodeGif(const std::uint8_t* file, std::size_t size, DecodedPicture& picture,
               std::string& error) {
    if (size == 0 || file[size - 1] != 0x3b) {
        error = "this GIF could not be decoded: it does not end with the GIF trailer";
        return false;
    }
    GifSource source{file, size, 0};
    int code = 0;
    GifFileType* gif = DGifOpen(&source, ReadGifBytes, &code);
    if (gif == nullptr) {
        error = GifFailure(code);
        return false;
    }
    bool decoded = SizePicture("GIF", gif->SWidth, gif->SHeight, picture, error);
    if (decoded && DGifSlurp(gif) != GIF_OK) {
        error = GifFailure(gif->Error);
        decoded = false;
    } else if (decoded && gif->ImageCount < 1) {
        error = "this GIF could not be decoded: it holds no image";
        decoded = false;
    }
    if (decoded) {
        LayFirstFrame(*gif, picture);
    }
    DGifCloseFile(gif, &code);
    return decoded;
}
