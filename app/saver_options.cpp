#include "app/saver_options.h"

#include <charconv>

const char kSaverUsage[] =
    "Usage: flyover-saver [-window-id ID | -root] [-fit] [-detail FILE]\n"
    "       flyover-saver -add\n"
    "The flight as a screensaver module: draws into the window given, else the one named by\n"
    "XSCREENSAVER_WINDOW, else the root window with -root, else a window of its own.\n"
    "  -window-id ID  the X window to draw into (decimal, or hexadecimal after 0x)\n"
    "  -root          the root window, when XSCREENSAVER_WINDOW is not set\n"
    "  -fit           the largest whole scale that fits, on black (default: cover, cropped)\n"
    "  -detail FILE   the detail image (default: /usr/share/flyover/pic.raw, else the\n"
    "                 pic.raw beside the program, else the built-in terrain)\n"
    "  -add           add flyover to the display modes in ~/.xscreensaver (once is enough;\n"
    "                 without a list there, the daemon's own list with flyover is written)\n"
    "Each option may also be written with two dashes (--root).\n";

namespace {

// Options may be written with one dash or two, as modules take them: --root is -root.
std::string_view OptionName(std::string_view argument) {
    if (argument.size() > 2 && argument.starts_with("--")) {
        argument.remove_prefix(1);
    }
    return argument;
}

}  // namespace

bool ParseWindowId(std::string_view text, std::uint32_t& id) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    // from_chars takes no sign or space for an unsigned type, and reports overflow.
    std::uint32_t parsed = 0;
    const char* end = text.data() + text.size();
    const auto [stop, code] = std::from_chars(text.data(), end, parsed, base);
    if (text.empty() || code != std::errc() || stop != end || parsed == 0) {
        return false;
    }
    id = parsed;
    return true;
}

SaverParse ParseSaverOptions(int argc, const char* const* argv, const char* windowVariable,
                             SaverOptions& options, std::string& error) {
    SaverOptions parsed = options;
    bool windowGiven = false;
    bool root = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = OptionName(argv[i]);
        if (argument == "-h" || argument == "-help") {
            return SaverParse::kHelp;
        }
    }
    for (int i = 1; i < argc; ++i) {
        if (OptionName(argv[i]) == "-add") {
            if (argc != 2) {
                error = "-add takes no other option";
                return SaverParse::kError;
            }
            return SaverParse::kAdd;
        }
    }
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = OptionName(argv[i]);
        const bool takesValue = argument == "-window-id" || argument == "-detail";
        if (takesValue && i + 1 >= argc) {
            error = std::string(argument) + " needs a value";
            return SaverParse::kError;
        }
        if (argument == "-window-id") {
            const std::string_view value = argv[++i];
            if (!ParseWindowId(value, parsed.target.windowId)) {
                error = "-window-id: not a window id: " + std::string(value);
                return SaverParse::kError;
            }
            windowGiven = true;
        } else if (argument == "-detail") {
            parsed.detailPath = argv[++i];
            if (parsed.detailPath.empty()) {
                error = "-detail: the file name is empty";
                return SaverParse::kError;
            }
        } else if (argument == "-root") {
            root = true;
        } else if (argument == "-fit") {
            parsed.target.fit = true;
        } else {
            error = "unknown option " + std::string(argv[i]) + " (-help lists them)";
            return SaverParse::kError;
        }
    }
    const bool windowNamed = windowVariable != nullptr && windowVariable[0] != '\0';
    parsed.underDaemon = root || windowNamed;
    if (windowGiven) {
        parsed.target.window = SaverWindow::kGiven;
    } else if (windowNamed) {
        if (!ParseWindowId(windowVariable, parsed.target.windowId)) {
            error = "XSCREENSAVER_WINDOW: not a window id: " + std::string(windowVariable);
            return SaverParse::kError;
        }
        parsed.target.window = SaverWindow::kGiven;
    } else {
        parsed.target.window = root ? SaverWindow::kRoot : SaverWindow::kOwn;
    }
    options = parsed;
    return SaverParse::kRun;
}
