// The screensaver's flag table, its help text and the window, terrain and palette it chooses from
// them.
#include "app/saver_options.h"

#include <charconv>

#include "app/installed_detail.h"
#include "tools/common/options.h"

namespace {

// What the flags set, before the window is chosen from them and the variable.
struct SaverCommand {
    // Begins as a copy of the caller's options, so what no flag sets keeps the caller's value.
    SaverOptions options;
    // Kept apart from the id itself, because a window given by flag takes precedence over the
    // variable.
    bool windowGiven = false;
    // Needed twice: to choose the window when neither flag nor variable names one, and to tell
    // whether a daemon is running the module.
    bool root = false;
    bool add = false;
};

// The handlers only note what was asked. Which window wins, and whether -add stands alone, is
// settled in ParseSaverOptions after the whole line is read, so -root may come before or after
// -window-id.
const OptionFlag<SaverCommand> kFlags[] = {
    {"-window-id", "ID", "the X window to draw into (decimal, or hexadecimal after 0x)",
     [](std::string_view f, std::string_view v, SaverCommand& c, std::string& e) {
         if (!ParseWindowId(v, c.options.target.windowId)) {
             e = std::string(f) + ": not a window id: " + std::string(v);
             return false;
         }
         c.windowGiven = true;
         return true;
     }},
    {"-root", "", "the root window, when XSCREENSAVER_WINDOW is not set",
     [](std::string_view, std::string_view, SaverCommand& c, std::string&) {
         c.root = true;
         return true;
     }},
    {"-fit", "", "the largest whole scale that fits, on black (default: cover, cropped)",
     [](std::string_view, std::string_view, SaverCommand& c, std::string&) {
         c.options.target.fit = true;
         return true;
     }},
    {"-detail", "FILE",
     "the detail image (default: " FLYOVER_INSTALLED_DETAIL ", else the pic.raw beside the "
     "program, else the built-in terrain)",
     [](std::string_view f, std::string_view v, SaverCommand& c, std::string& e) {
         return ParsePath(f, v, c.options.detailPath, e);
     }},
    {"-terrain", "NAME", "a built-in terrain, by name, in place of the detail image (listed below)",
     [](std::string_view f, std::string_view v, SaverCommand& c, std::string& e) {
         // The name is looked up while parsing, so a misspelt one ends the run with the list of
         // valid names before any window is opened.
         c.options.look.terrain = FindBuiltinTerrain(v);
         if (c.options.look.terrain == nullptr) {
             e = std::string(f) + ": '" + std::string(v) +
                 "' is not a built-in terrain: " + TerrainNames();
             return false;
         }
         return true;
     }},
    {"-palette", "NAME",
     "the palette the frames are coloured in, by name (listed below; default: the terrain's "
     "own with -terrain, else grey, the frames as drawn)",
     [](std::string_view f, std::string_view v, SaverCommand& c, std::string& e) {
         c.options.look.palette = FindPalette(v);
         if (c.options.look.palette == nullptr) {
             e = std::string(f) + ": '" + std::string(v) + "' is not a palette: " + PaletteNames();
             return false;
         }
         return true;
     }},
    {"-add", "",
     "add flyover to the display modes in ~/.xscreensaver (once is enough; without a list "
     "there, the daemon's own list with flyover is written)",
     [](std::string_view, std::string_view, SaverCommand& c, std::string&) {
         // Nothing is written yet: main edits the settings file once the parse has returned kAdd.
         c.add = true;
         return true;
     }},
};

}  // namespace

// The style passed here must be the one ParseSaverOptions passes to the parser, or the help would
// show flags in a form other than the one parsed.
std::string SaverUsage() {
    return FormatUsage(
        "Usage: flyover-saver [-window-id ID | -root] [-fit] [-detail FILE | -terrain NAME]\n"
        "                     [-palette NAME]\n"
        "       flyover-saver -add\n"
        "The flight as a screensaver module: draws into the window given, else the one\n"
        "named by XSCREENSAVER_WINDOW, else the root window with -root, else a window of\n"
        "its own.\n",
        kFlags,
        "Each option may also be written with two dashes (--root).\n"
        "Built-in terrains: " +
            TerrainNames() + ".\nPalettes: " + PaletteNames() + ".\n",
        OptionStyle::kSingleDash);
}

bool ParseWindowId(std::string_view text, std::uint32_t& id) {
    int base = 10;
    // Requires a digit position after the prefix. A bare 0x stays decimal, where parsing stops at
    // the x and the text is refused; 0x1a gives 26, and 010 is decimal 10, not octal.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    // from_chars takes no sign or space for an unsigned type, and reports overflow.
    std::uint32_t parsed = 0;
    // Taken after the prefix is removed, so it still marks the end of the shortened text.
    const char* end = text.data() + text.size();
    const auto [stop, code] = std::from_chars(text.data(), end, parsed, base);
    // Stopping short of the end refuses trailing characters, as in 12ab, and 4294967296 is refused
    // as too large for 32 bits. Zero is refused because X uses it for no window. In each case id
    // is left alone.
    if (text.empty() || code != std::errc() || stop != end || parsed == 0) {
        return false;
    }
    id = parsed;
    return true;
}

SaverParse ParseSaverOptions(int argc, const char* const* argv, const char* windowVariable,
                             SaverOptions& options, std::string& error) {
    // The remaining members take their defaults, so each parse starts with no window flag, no
    // -root and no -add.
    SaverCommand command{options};
    switch (ParseOptions(argc, argv, kFlags, nullptr, command, error, OptionStyle::kSingleDash)) {
        case ParseOutcome::kHelp:
            return SaverParse::kHelp;
        case ParseOutcome::kError:
            return SaverParse::kError;
        case ParseOutcome::kRun:
            break;
    }
    // Handled before the variable is looked at, so a malformed XSCREENSAVER_WINDOW cannot stop
    // -add.
    if (command.add) {
        // The program's name and -add make 2; anything more is refused before the settings file is
        // touched.
        if (argc != 2) {
            error = "-add takes no other option";
            return SaverParse::kError;
        }
        return SaverParse::kAdd;
    }
    SaverOptions& parsed = command.options;
    // A variable that is set but empty counts as unset.
    const bool windowNamed = windowVariable != nullptr && windowVariable[0] != '\0';
    // Either sign is enough, even when -window-id chooses the window; -window-id by itself does
    // not count. StartSaverFlight uses this to fly on after a detail file that cannot be read.
    parsed.underDaemon = command.root || windowNamed;
    // The flag wins, and the variable is then not parsed at all, so a bad value in it does no
    // harm.
    if (command.windowGiven) {
        parsed.target.window = SaverWindow::kGiven;
    } else if (windowNamed) {
        // Writes the same field as -window-id, so both sources end as kGiven and look alike to the
        // code that opens the window.
        if (!ParseWindowId(windowVariable, parsed.target.windowId)) {
            error = "XSCREENSAVER_WINDOW: not a window id: " + std::string(windowVariable);
            return SaverParse::kError;
        }
        parsed.target.window = SaverWindow::kGiven;
    } else {
        parsed.target.window = command.root ? SaverWindow::kRoot : SaverWindow::kOwn;
    }
    // Reached only when every check has passed; on help, -add or an error the caller's options are
    // unchanged.
    options = parsed;
    return SaverParse::kRun;
}
