// PNG through libpng, by the rules web/png-decode.js keeps: every chunk's check must pass up to
// the end chunk, what libpng would pass over with a warning (data past the image, a misplaced or
// invalid palette or transparency) refuses the file, and of the ancillary chunks only tRNS is read.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "tools/detail/picture_decode.h"

namespace {

struct PngSource {
    const std::uint8_t* file;
    std::size_t size;
    std::size_t at;
    std::string failure;  // libpng's reason, when it gives up
};

void ReadPngBytes(png_structp png, png_bytep out, std::size_t length) {
    auto& source = *static_cast<PngSource*>(png_get_io_ptr(png));
    if (source.size - source.at < length) {
        png_error(png, "the file ends early");
    }
    std::memcpy(out, source.file + source.at, length);
    source.at += length;
}

[[noreturn]] void FailPng(png_structp png, png_const_charp message) {
    static_cast<PngSource*>(png_get_error_ptr(png))->failure = message;
    png_longjmp(png, 1);
}

// What is left as warnings once benign errors are errors: samples in tRNS outside the bit depth,
// which match no pixel on either side.
void IgnorePngWarning(png_structp, png_const_charp) {}

// Reads the header, sizes `picture` and decodes every row into it, then reads on to the end
// chunk (a palette or transparency there is out of place). Returns 1 on success, 0 when the size is
// refused (`error` set) and longjmps on damage.
int ReadPng(png_structp png, png_infop info, DecodedPicture& picture, std::string& error) {
    png_read_info(png, info);
    if (!SizePicture("PNG", png_get_image_width(png, info), png_get_image_height(png, info),
                     picture, error)) {
        return 0;
    }
    // Palettes and grey of fewer than 8 bits to 8-bit samples, transparency to alpha, grey to
    // RGB; 16-bit samples keep their high byte. No gamma or colour transform is set.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Row by row into the picture: a failure longjmps out of here, past any destructor, so this
    // frame owns nothing that would need one.
    const std::size_t stride = static_cast<std::size_t>(picture.width) * 4;
    for (int pass = 0; pass < passes; ++pass) {
        for (std::size_t y = 0; y < static_cast<std::size_t>(picture.height); ++y) {
            png_read_row(png, picture.rgba.data() + y * stride, nullptr);
        }
    }
    png_read_end(png, info);
    return 1;
}

}  // namespace

bool DecodePng(const std::uint8_t* file, std::size_t size, DecodedPicture& picture,
               std::string& error) {
    // NOTE: libpng passes over an ancillary chunk before the header when told to skip them.
    if (size < 16 || std::memcmp(file + 12, "IHDR", 4) != 0) {
        error = "this PNG could not be decoded: its first chunk is not the header";
        return false;
    }
    PngSource source{file, size, 0, {}};
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, FailPng, IgnorePngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "out of memory for the PNG decoder";
        return false;
    }
    png_set_read_fn(png, &source, ReadPngBytes);
    // A damaged chunk of any kind, not only one the image needs, refuses the file.
    png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    png_set_benign_errors(png, 0);
    // Every ancillary chunk but tRNS passed over unread (its check still made): gamma, colour
    // profiles and the rest change nothing, and their contents refuse nothing.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = "this PNG could not be decoded: " + source.failure;
        return false;
    }
    const bool decoded = ReadPng(png, info, picture, error) == 1;
    png_destroy_read_struct(&png, &info, nullptr);
    return decoded;
}
