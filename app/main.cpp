// The Linux program's entry: the flight, or the answer to --help or --version.
#include <cstdio>
#include <cstring>

#include "app/flyover.h"
#include "app/installed_detail.h"
#include "tools/common/exit_code.h"

namespace {

const char kUsage[] =
    "Usage: flyover [--help | --version]\n"
    "An endless flight over a landscape in a 256x256 window at the top-left corner of the\n"
    "screen, until Escape. The detail image is pic.raw in the working directory; where there is\n"
    "none, " FLYOVER_INSTALLED_DETAIL
    ", else the pic.raw beside the program; with neither, an\n"
    "empty pic.raw is created and the land is flat and white.\n"
    "  -h, --help  print this summary and exit\n"
    "  --version   print the version and exit\n";

bool Is(const char* argument, const char* name) {
    return std::strcmp(argument, name) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Every argument is answered before anything else happens: no display, no file.
    for (int i = 1; i < argc; ++i) {
        if (Is(argv[i], "-h") || Is(argv[i], "--help")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    if (argc == 2 && Is(argv[1], "--version")) {
        std::puts("flyover " FLYOVER_VERSION);
        return 0;
    }
    if (argc > 1) {
        const char* unknown = Is(argv[1], "--version") ? argv[2] : argv[1];
        std::fprintf(stderr, "flyover: unknown argument '%s'\n%s", unknown, kUsage);
        return kExitFailure;
    }
    return RunFlyover();
}
