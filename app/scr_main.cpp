// The Windows screensaver's entry: the flight full screen or in a preview, paced as the program's
// frames are but asleep between them, or the settings dialog.
#include <windows.h>

#include "app/frame_loop.h"
#include "app/program_detail.h"
#include "app/scr_args.h"
#include "display/display.h"
#include "display/win32_saver.h"
#include "display/win32_saver_settings.h"
#include "render/flight.h"
#include "render/frame.h"
#include "tools/common/exit_code.h"

namespace {

bool OpenSaverWindow(void* target) {
    ChooseSaverTarget(*static_cast<const SaverTarget*>(target));
    return OpenDisplay(0, 0, kFrameWidth, kFrameHeight);
}

int RunSaver(std::uint32_t preview) {
    static SaverSettings settings;
    ReadSaverSettings(settings);
    SaverTarget target{preview, settings.fit};
    Flight flight;
    // The detail image the settings name, when it can be read; else "pic.raw" beside the
    // program, else the built-in terrain. Creates no file.
    FlightStart start = FlightStart::kNoDetail;
    if (settings.detail[0] != '\0') {
        const char* const paths[] = {settings.detail};
        start = StartFlight(flight, {false, paths, 1}, OpenSaverWindow, &target);
    }
    if (start == FlightStart::kNoDetail) {
        ProgramDetail own;
        FindProgramDetail(own);
        start = StartFlight(flight, OwnOrBuiltInDetail(own), OpenSaverWindow, &target);
    }
    if (start != FlightStart::kReady) {
        return 1;
    }
    RunSleepingFrameLoop(flight.framebuffer.get(), DrawFlightFrame, &flight);
    return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    const ScrCommand command = ParseScrCommand(commandLine != nullptr ? commandLine : "");
    switch (command.mode) {
        case ScrMode::kFullScreen:
            return RunSaver(0);
        case ScrMode::kPreview:
            return RunSaver(command.window);
        case ScrMode::kSettings:
            return ShowSaverSettings(command.window) ? 0 : 1;
        case ScrMode::kInvalid:
            break;
    }
    return kExitFailure;
}
