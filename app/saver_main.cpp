// The screensaver module's entry: the flight, scaled to whatever window it is given, paced as the
// program paces it but asleep between frames, until a signal, the window or the X server ends it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/frame_loop.h"
#include "app/program_detail.h"
#include "app/saver_add.h"
#include "app/saver_look.h"
#include "app/saver_options.h"
#include "display/display.h"
#include "display/x11_saver.h"
#include "render/flight.h"
#include "render/frame.h"
#include "terrain/detail_image.h"
#include "tools/common/options.h"

namespace {

bool OpenSaverWindow(void* target) {
    ChooseSaverTarget(*static_cast<const SaverTarget*>(target));
    return OpenDisplay(0, 0, kFrameWidth, kFrameHeight);
}

// Starts the flight over -terrain NAME when given, else over -detail FILE when given, else the
// program's own detail image, else the shipped terrain. A FILE that cannot be read is said in one
// line; by hand that is the end (kNoDetail), but under a daemon, which would show a failure box,
// the saver flies the others all the same. Creates no file.
FlightStart StartSaverFlight(Flight& flight, SaverOptions& options) {
    if (options.look.terrain != nullptr) {
        return StartFlight(flight, BuiltinTerrainDetail(*options.look.terrain), OpenSaverWindow,
                           &options.target);
    }
    const std::string& path = options.detailPath;
    if (!path.empty()) {
        const char* const paths[] = {path.c_str()};
        const FlightStart start =
            StartFlight(flight, {false, paths, 1}, OpenSaverWindow, &options.target);
        if (start != FlightStart::kNoDetail) {
            return start;
        }
        std::fprintf(stderr, "flyover-saver: -detail %s: %s\n", path.c_str(),
                     DetailFileProblem(path.c_str()));
        if (!options.underDaemon) {
            return start;
        }
    }
    ProgramDetail own;
    FindProgramDetail(own);
    return StartFlight(flight, OwnOrBuiltInDetail(own), OpenSaverWindow, &options.target);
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
    ShownFlight shown;
    const FlightStart start = StartSaverFlight(shown.flight, options);
    if (start != FlightStart::kReady) {
        return start == FlightStart::kNoDetail ? kExitFailure : 1;
    }
    ShowInPalette(shown, ShownPalette(options.look));
    RunSleepingFrameLoop(shown.flight.framebuffer.get(), DrawShownFrame, &shown);
    return 0;
}
