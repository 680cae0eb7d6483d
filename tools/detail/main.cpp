// flyover-detail: writes a detail image for flyover.
#include <cstdint>
#include <cstdio>
#include <string>

#include "tools/detail/detail_fit.h"
#include "tools/detail/detail_io.h"
#include "tools/detail/detail_noise.h"
#include "tools/detail/detail_options.h"

namespace {

constexpr int kUsageError = 2;

int Fail(const std::string& error) {
    std::fprintf(stderr, "flyover-detail: %s\n", error.c_str());
    return kUsageError;
}

}  // namespace

int main(int argc, char** argv) {
    DetailOptions options;
    std::string error;
    switch (ParseDetailArgs(argc, argv, options, error)) {
        case ParseOutcome::kHelp:
            std::fputs(DetailUsage(), stdout);
            return 0;
        case ParseOutcome::kError:
            return Fail(error + " (try --help)");
        case ParseOutcome::kRun:
            break;
    }
    static DetailImage image;
    if (options.picturePath.empty()) {
        MakeDetailImage(options.noise, image);
    } else {
        static std::uint8_t picture[kMapCells];
        static std::uint8_t heights[kMapCells];
        if (!ReadPicture(options.picturePath, picture, error)) {
            return Fail(error);
        }
        ScalePicture(picture, options.noise.low, options.noise.high, heights);
        FitDetailImage(heights, image);
    }
    if (!WriteDetailImage(options.outputPath, image, error)) {
        return Fail(error);
    }
    return 0;
}
