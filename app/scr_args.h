// The command line that Windows starts a screensaver with: full screen, a preview or settings.
#pragma once

#include <cstdint>
#include <string_view>

// What the screensaver was started to do.
enum class ScrMode {
    kFullScreen,  // "/s": the flight over every monitor until the user comes back
    kPreview,     // "/p HWND": the flight inside the preview window HWND until it goes away
    kSettings,    // "/c", "/c:HWND" or nothing: the settings, owned by HWND when one is given
    kInvalid,     // anything else
};

struct ScrCommand {
    ScrMode mode;
    std::uint32_t window;  // the preview window, or the settings' owner (0: none)
};

// Reads the command line without the program's name: "/s", "/p 1234", "/p:1234", "/c",
// "/c:1234" or nothing, with "-" for "/", either case and blanks around. A window handle is
// decimal and fits 32 bits; a preview needs a handle other than 0.
ScrCommand ParseScrCommand(std::string_view commandLine);
