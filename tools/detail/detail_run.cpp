// flyover-detail's run: options, the heights aimed at, the fit and the file written.
#include "tools/detail/detail_run.h"

#include <cstdint>
#include <memory>
#include <string>

#include "terrain/detail_fit.h"
#include "terrain/detail_noise.h"
#include "terrain/picture_colour.h"
#include "tools/common/options.h"
#include "tools/detail/detail_io.h"
#include "tools/detail/detail_options.h"

namespace {

// Turns the command line into one detail image and writes it. RunDetail first deals with help, bad
// arguments and the style list, none of which need the buffers. Then a built-in style fills the
// image directly, or AimedHeights fills the heights from noise or a picture and FitDetailImage
// turns those into the image. The outputs only point into DetailBuffers, so it must outlive
// WriteDetailOutputs.
constexpr char kTool[] = "flyover-detail";

// Nearly 400,000 bytes in all, so RunDetail keeps it on the heap rather than the stack.
struct DetailBuffers {
    std::uint8_t picture[kMapCells];
    std::uint8_t heights[kMapCells];
    std::uint8_t colour[kColourMapBytes];
    DetailImage image;
};

// The heights the terrain aims at: the noise's, or the picture's scaled to the height range.
bool AimedHeights(const DetailOptions& options, std::FILE* in, DetailBuffers& buffers,
                  std::string& error) {
    if (options.picturePath.empty()) {
        MakeNoiseHeights(options.noise, options.range, buffers.heights);
        return true;
    }
    // Null tells ReadPicture to make no colour map; the colour buffer then stays unused.
    std::uint8_t* colour = options.colourMapPath.empty() ? nullptr : buffers.colour;
    if (!ReadPicture(options.picturePath, in, buffers.picture, colour, error)) {
        return false;
    }
    ScalePicture(buffers.picture, options.range, buffers.heights);
    return true;
}

}  // namespace

int RunDetail(int argc, const char* const* argv, std::FILE* in, std::FILE* out, std::FILE* err) {
    DetailOptions options;
    std::string error;
    const ParseOutcome outcome = ParseDetailArgs(argc, argv, options, error);
    if (outcome != ParseOutcome::kRun) {
        return EndBeforeRun(outcome, kTool, DetailUsage(), error, out, err);
    }
    if (options.listStyles) {
        std::fputs(StyleList().c_str(), out);
        return 0;
    }
    const auto buffers = std::make_unique<DetailBuffers>();
    if (options.style != nullptr) {
        options.style->make(buffers->image);
    } else if (AimedHeights(options, in, *buffers, error)) {
        FitDetailImage(buffers->heights, buffers->image);
    } else {
        return ReportFailure(err, kTool, error);
    }
    // The colour map must stay second: without --colour-map-out the count passed below is 1, which
    // drops this entry and its empty path.
    const DetailOutput outputs[] = {
        {"", options.outputPath, buffers->image.cells, sizeof buffers->image.cells},
        {"--colour-map-out", options.colourMapPath, buffers->colour, sizeof buffers->colour},
    };
    if (!WriteDetailOutputs(outputs, options.colourMapPath.empty() ? 1 : 2, out, error)) {
        return ReportFailure(err, kTool, error);
    }
    return 0;
}
