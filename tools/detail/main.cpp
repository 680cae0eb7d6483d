// flyover-detail: writes a detail image for flyover.
#include <cstdio>
#include <string>

#include "tools/detail/detail_noise.h"
#include "tools/detail/detail_options.h"
#include "tools/detail/detail_output.h"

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
        case DetailParse::kHelp:
            std::fputs(DetailUsage(), stdout);
            return 0;
        case DetailParse::kError:
            return Fail(error + " (try --help)");
        case DetailParse::kRun:
            break;
    }
    static DetailImage image;
    MakeDetailImage(options.noise, image);
    if (!WriteDetailImage(options.outputPath, image, error)) {
        return Fail(error);
    }
    return 0;
}
