// Capture frames coloured after they are drawn, and the colour map file read.
#include "tools/capture/frame_colour.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "render/frame.h"
#include "terrain/detail_image.h"
#include "terrain/picture_colour.h"

// The buffers belong to the caller and are reused from frame to frame; without a palette they are
// neither allocated nor touched.
void DrawCaptureFrame(RenderState& state, ViewAngles angles, const FrameColour& colour,
                      ColourBuffers& buffers, std::uint32_t* out) {
    if (colour.palette == nullptr) {
        DrawFrameAt(state, angles, out);
        return;
    }
    // Both vectors are sized together, so an empty `grey` stands for both.
    if (buffers.grey.empty()) {
        buffers.grey.resize(kFramePixels);
        buffers.cells.resize(kFramePixels);
    }
    // Must be set before the draw, which fills the cells that ColourFrame then reads. The pointer
    // stays in `state` after the return, so `buffers` has to last as long as frames are drawn from
    // that state.
    state.hitCells = buffers.cells.data();
    DrawFrameAt(state, angles, buffers.grey.data());
    ColourFrame(buffers.grey.data(), buffers.cells.data(), *colour.palette, colour.map, out);
}

bool ReadColourMap(const std::string& flag, const std::string& path, ColourMap& map,
                   std::string& error) {
    const std::string name = flag + " " + path;
    std::FILE* file = OpenRegularFile(path.c_str());
    if (file == nullptr) {
        error = name + ": " + DetailFileProblem(path.c_str());
        return false;
    }
    // One byte more than a map tells a longer file from an exact one.
    std::vector<std::uint8_t> bytes(kColourMapBytes + 1);
    const std::size_t count = std::fread(bytes.data(), 1, bytes.size(), file);
    const bool failed = std::ferror(file) != 0;
    const int readErrno = errno;
    std::fclose(file);
    // Tested before the count, since a failed read also comes up short and would otherwise be
    // reported as a file of the wrong size.
    if (failed) {
        error = name + ": cannot read (" + std::strerror(readErrno) + ")";
        return false;
    }
    // An empty file is reported as "0 bytes", while one of 200,000 bytes stops at a count of
    // 196,609 and is only known to hold more.
    if (count != static_cast<std::size_t>(kColourMapBytes)) {
        const std::string held = count > static_cast<std::size_t>(kColourMapBytes)
                                     ? "more than 196,608 bytes"
                                 : count == 1 ? "1 byte"
                                              : std::to_string(count) + " bytes";
        error = name + " holds " + held +
                "; a colour map is 196,608 bytes: red, green and blue for each of 256x256 cells";
        return false;
    }
    ColourMapFromBytes(bytes.data(), map);
    return true;
}
