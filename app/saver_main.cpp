// The screensaver module's entry: the flight, scaled to whatever window it is given, paced as the
// program paces it but asleep between frames, until a signal, the window or the X server ends it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/flight.h"
#include "app/frame_loop.h"
#include "app/saver_add.h"
#include "app/saver_options.h"
#include "display/display.h"
#include "display/x11_saver.h"
#include "render/frame.h"
#include "terrain/detail_image.h"

namespace {

constexpr int kExitBadUse = 2;
constexpr char kInstalledDetail[] = "/usr/share/flyover/pic.raw";

// Reads the first detail file that opens: -detail FILE (which must), else the installed one,
// else the one beside the program; with none the image stays all zero. Creates no file.
bool ReadSaverDetail(const std::string& path, DetailImage& image, std::string& error) {
    const std::string directory = ProgramDirectory();
    const std::string candidates[] = {
        path.empty() ? kInstalledDetail : path,
        path.empty() && !directory.empty() ? directory + "/" + kDetailFileName : std::string()};
    for (const std::string& candidate : candidates) {
        if (!candidate.empty() && ReadDetailCopy(candidate.c_str(), image)) {
            return true;
        }
    }
    if (!path.empty()) {
        error = "-detail " + path + ": " + DetailFileProblem(path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    SaverOptions options;
    std::string error;
    switch (ParseSaverOptions(argc, argv, std::getenv("XSCREENSAVER_WINDOW"), options, error)) {
        case SaverParse::kHelp:
            std::fputs(kSaverUsage, stdout);
            return 0;
        case SaverParse::kAdd:
            return AddSaverForUser(std::getenv("HOME"));
        case SaverParse::kError:
            std::fprintf(stderr, "flyover-saver: %s\n", error.c_str());
            return kExitBadUse;
        case SaverParse::kRun:
            break;
    }
    Flight flight;
    if (!ReadSaverDetail(options.detailPath, flight.detailImage, error)) {
        std::fprintf(stderr, "flyover-saver: %s\n", error.c_str());
        return kExitBadUse;
    }
    AllocateFlight(flight);
    ChooseSaverTarget(options.target);
    if (!OpenDisplay(0, 0, kFrameWidth, kFrameHeight)) {
        return 1;
    }
    BeginFlight(flight);
    RunSleepingFrameLoop(flight.framebuffer.get(), DrawFlightFrame, &flight, SleepUntilTick);
    return 0;
}
