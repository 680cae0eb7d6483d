// --raw: the framebuffers' words written one frame after another.
#include "tools/capture/raw_writer.h"

#include "tools/capture/frame_pixels.h"

bool BeginRawStream(const std::string& path, std::FILE* standardOutput, RawStream& raw,
                    std::string& error) {
    // Sized once for all frames; ToLittleEndian fills it whole.
    raw.bytes.resize(kRawFrameBytes);
    return OpenOutputFile("--raw", path, standardOutput, raw.file, error);
}

bool WriteRawFrame(RawStream& raw, const std::uint32_t* framebuffer, std::string& error) {
    // Frames follow one another with no header between them, so frame n, counted from 1, starts at
    // byte (n - 1) * kRawFrameBytes.
    ToLittleEndian(framebuffer, raw.bytes.data());
    return WriteOutputFile(raw.file, raw.bytes.data(), raw.bytes.size(), error);
}
