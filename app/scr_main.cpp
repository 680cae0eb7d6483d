// The Windows screensaver's entry: the flight full screen or in a preview, paced as the program's
// frames are but asleep between them, or the settings box.
#include <windows.h>

#include <cstring>

#include "app/flyover.h"
#include "app/frame_loop.h"
#include "app/saver_args.h"
#include "display/display.h"
#include "display/win32_saver.h"
#include "terrain/detail_image.h"

namespace {

// The exit code for a command line that is none of the screensaver's forms.
constexpr int kExitUsage = 2;
// Room for the longest path Windows has, 32,767 characters and the terminating zero.
constexpr std::size_t kLongestPath = 32768;

int RunSaver(std::uint32_t preview) {
    ChooseSaverWindow(preview);
    // Without a known folder there is no detail file to read, and the image stays all zero.
    static char detailPath[kLongestPath];
    const std::size_t folder =
        ProgramFolder(detailPath, sizeof detailPath - sizeof kDetailFileName);
    if (folder != 0) {
        std::memcpy(detailPath + folder, kDetailFileName, sizeof kDetailFileName);
    } else {
        detailPath[0] = '\0';
    }
    Flight flight;
    int exitCode = 1;
    if (StartFlightWithDetail(flight, detailPath)) {
        FrameLoop loop = StartFrameLoop();
        while (RunFramePass(loop, flight.framebuffer.get(), DrawFlightFrame, &flight)) {
            WaitForSaver(MsUntilFrameDue(loop, ReadTick()));
        }
        exitCode = 0;
    }
    EndFlight(flight);
    return exitCode;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    const SaverCommand command = ParseSaverCommand(commandLine != nullptr ? commandLine : "");
    switch (command.mode) {
        case SaverMode::kFullScreen:
            return RunSaver(0);
        case SaverMode::kPreview:
            return RunSaver(command.window);
        case SaverMode::kSettings:
            ShowSaverSettings(command.window);
            return 0;
        case SaverMode::kInvalid:
            break;
    }
    return kExitUsage;
}
