// The Windows screensaver's entry: the flight full screen or in a preview, paced as the program's
// frames are but asleep between them, or the settings box.
#include <windows.h>

#include <cstring>

#include "app/flight.h"
#include "app/frame_loop.h"
#include "app/scr_args.h"
#include "display/display.h"
#include "display/win32_saver.h"
#include "render/frame.h"
#include "terrain/detail_image.h"

namespace {

// The exit code for a command line that is none of the screensaver's forms.
constexpr int kExitUsage = 2;
// Room for the longest path Windows has, 32,767 characters and the terminating zero.
constexpr std::size_t kLongestPath = 32768;

// Reads "pic.raw" beside the program when there is one; otherwise the image stays all zero.
// Creates no file.
void ReadDetailBesideProgram(DetailImage& image) {
    static char path[kLongestPath];
    const std::size_t folder = ProgramFolder(path, sizeof path - sizeof kDetailFileName);
    if (folder == 0) {
        return;
    }
    std::memcpy(path + folder, kDetailFileName, sizeof kDetailFileName);
    ReadDetailCopy(path, image);
}

int RunSaver(std::uint32_t preview) {
    Flight flight;
    ReadDetailBesideProgram(flight.detailImage);
    AllocateFlight(flight);
    ChooseSaverWindow(preview);
    if (!OpenDisplay(0, 0, kFrameWidth, kFrameHeight)) {
        return 1;
    }
    BeginFlight(flight);
    RunSleepingFrameLoop(flight.framebuffer.get(), DrawFlightFrame, &flight, SleepUntilTick);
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
            ShowSaverSettings(command.window);
            return 0;
        case ScrMode::kInvalid:
            break;
    }
    return kExitUsage;
}
