// The screensaver's command line: which window it draws into, the scaling, the detail image or a
// built-in terrain, and the palette.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/saver_look.h"
#include "display/x11_saver.h"

struct SaverOptions {
    SaverTarget target;
    std::string detailPath;    // empty: the program's own image, else the built-in terrain
    SaverLook look;            // a terrain given here is flown in place of any detail image
    bool underDaemon = false;  // started by a daemon: XSCREENSAVER_WINDOW set, or -root
};

enum class SaverParse { kRun, kHelp, kAdd, kError };

// The help text: the options, one a line, from the same table the parser reads.
std::string SaverUsage();

// Reads `text` as a window id, decimal or 0x hexadecimal, 1 to 0xFFFFFFFF, all of it; false for
// anything else (signs, spaces, trailing characters, overflow).
bool ParseWindowId(std::string_view text, std::uint32_t& id);

// Parses argv[1..argc) (each option with one dash or two, the last of a repeated one counting,
// a value always the next argument; -h, -help or --help anywhere asks for the help) and the value
// of XSCREENSAVER_WINDOW (null when unset). -window-id wins over the variable, which wins over
// -root (the settings dialog's preview adds -window-id to a command that has -root); with none
// the saver opens its own window. -add, alone, asks for the module to be added to the user's
// settings (kAdd). On kError `error` is one line naming the problem and `options` is left as it
// was.
SaverParse ParseSaverOptions(int argc, const char* const* argv, const char* windowVariable,
                             SaverOptions& options, std::string& error);
