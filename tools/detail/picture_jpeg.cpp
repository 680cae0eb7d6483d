// JPEG through libjpeg, with its default decoding (the accurate integer inverse transform and
// smooth chroma upsampling, as browsers decode). Any warning, such as a premature end of the
// data, refuses the file: the library would otherwise make up the missing part.
#include <csetjmp>
#include <cstddef>
#include <cstdio>

// NOTE: jpeglib.h uses size_t and FILE without including what declares them.
#include <jpeglib.h>

#include "tools/detail/picture_decode.h"

namespace {

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char failure[JMSG_LENGTH_MAX];
};

[[noreturn]] void FailJpeg(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    errors->manager.format_message(info, errors->failure);
    std::longjmp(errors->jump, 1);
}

// Level -1 is a warning about the data, which ends the decoding as an error does; higher levels
// are trace messages.
void JpegMessage(j_common_ptr info, int level) {
    if (level < 0) {
        FailJpeg(info);
    }
}

// Reads the header, sizes `picture` and decodes every row into it. Returns 1 on success, 0 when
// the picture is refused (`error` set) and longjmps on damage.
int ReadJpeg(jpeg_decompress_struct& info, DecodedPicture& picture, std::string& error) {
    jpeg_read_header(&info, TRUE);
    if (info.num_components != 1 && info.num_components != 3) {
        error =
            "JPEG pictures in CMYK cannot be used: they do not decode to the same colours "
            "everywhere";
        return 0;
    }
    if (!SizePicture("JPEG", info.image_width, info.image_height, picture, error)) {
        return 0;
    }
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = picture.rgba.data() +
                       static_cast<std::size_t>(info.output_scanline) * picture.width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return 1;
}

}  // namespace

bool DecodeJpeg(const std::uint8_t* file, std::size_t size, DecodedPicture& picture,
                std::string& error) {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = FailJpeg;
    errors.manager.emit_message = JpegMessage;
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_decompress(&info);
        error = std::string("this JPEG could not be decoded: ") + errors.failure;
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file, static_cast<unsigned long>(size));
    const bool decoded = ReadJpeg(info, picture, error) == 1;
    jpeg_destroy_decompress(&info);
    return decoded;
}
