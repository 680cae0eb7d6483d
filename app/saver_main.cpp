// The screensaver module's entry: the flight, scaled to whatever window it is given, paced as the
// program paces it but asleep between frames, until a signal, the window or the X server ends it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/flight.h"
#include "app/frame_loop.h"
#include "app/program_detail.h"
#include "app/saver_add.h"
#include "app/saver_options.h"
#include "display/display.h"
#include "display/x11_saver.h"
#include "render/frame.h"
#include "terrain/detail_image.h"
#include "terrain/shipped_detail.h"
#include "tools/common/options.h"

namespace {

// Reads -detail FILE when given, else the program's own detail image, else makes the built-in
// terrain. A FILE that cannot be read is said in one line; by hand that is the end (false), but
// under a daemon, which would show a failure box, the saver flies the others all the same.
// Creates no file.
bool ReadSaverDetail(const SaverOptions& options, DetailImage& image) {
    const std::string& path = options.detailPath;
    if (!path.empty()) {
        if (ReadDetailCopy(path.c_str(), image)) {
            return true;
        }
        std::fprintf(stderr, "flyover-saver: -detail %s: %s\n", path.c_str(),
                     DetailFileProblem(path.c_str()));
        if (!options.underDaemon) {
            return false;
        }
    }
    if (!ReadProgramDetail(image)) {
        MakeShippedDetail(image);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    SaverOptions options;
    std::string error;
    const SaverParse parse =
        ParseSaverOptions(argc, argv, std::getenv("XSCREENSAVER_WINDOW"), options, error);
    if (parse == SaverParse::kAdd) {
        return AddSaverForUser(std::getenv("HOME"));
    }
    if (parse != SaverParse::kRun) {
        return EndBeforeRun(parse == SaverParse::kHelp ? ParseOutcome::kHelp : ParseOutcome::kError,
                            "flyover-saver", SaverUsage(), error, stdout, stderr);
    }
    Flight flight;
    if (!ReadSaverDetail(options, flight.detailImage)) {
        return kExitFailure;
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
