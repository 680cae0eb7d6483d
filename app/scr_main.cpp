// The Windows screensaver's entry: the flight full screen or in a preview, paced as the program's
// frames are but asleep between them, or the settings dialog.
#include <windows.h>

#include <vector>

#include "app/frame_loop.h"
#include "app/program_detail.h"
#include "app/saver_look.h"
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
    // Names the tables do not hold count as none.
    const SaverLook look{FindBuiltinTerrain(settings.terrain), FindPalette(settings.palette)};
    ShownFlight shown;
    Flight& flight = shown.flight;
    // The built-in terrain the settings name; else the detail image they name, when it can be
    // read; else "pic.raw" beside the program, else the shipped terrain. Creates no file.
    FlightStart start = FlightStart::kNoDetail;
    if (look.terrain != nullptr) {
        start = StartFlight(flight, BuiltinTerrainDetail(*look.terrain), OpenSaverWindow, &target);
    } else if (settings.detail[0] != '\0') {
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
    ShowInPalette(shown, ShownPalette(look));
    RunSleepingFrameLoop(flight.framebuffer.get(), DrawShownFrame, &shown);
    return 0;
}

// The settings dialog, its lists offering the built-in terrains and the palettes.
bool RunSettings(std::uint32_t owner) {
    const std::vector<const char*> terrains = TerrainNameList();
    const std::vector<const char*> palettes = PaletteNameList();
    return ShowSaverSettings(owner,
                             {terrains.data(), terrains.size(), palettes.data(), palettes.size()});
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
            return RunSettings(command.window) ? 0 : 1;
        case ScrMode::kInvalid:
            break;
    }
    return kExitFailure;
}
