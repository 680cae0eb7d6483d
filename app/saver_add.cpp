// flyover-saver -add: the user's settings file read, the module added, the file replaced whole.
#include "app/saver_add.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/saver_programs.h"
#include "display/posix_replace_file.h"

const char kSaverDefaults[] = "/etc/X11/app-defaults/XScreenSaver";

namespace {

// AddProgram is given this name beside the entry. It must match the command inside kEntry, or an
// entry added earlier would not be recognised as the module's.
constexpr char kProgram[] = "flyover-saver";
// Named as the settings dialog names it; found by the daemon in its own directory of modules.
constexpr char kEntry[] = "\"flyover\" flyover-saver --root";

// Reads the whole of `path`; a missing file reads as empty.
bool ReadText(const std::string& path, std::string& text, std::string& error) {
    text.clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        // A user without settings yet is an ordinary case, so a missing file succeeds with empty
        // text. A missing defaults file passes here too, and matters only if AddProgram needs its
        // list.
        if (errno == ENOENT) {
            return true;
        }
        error = path + ": cannot read (" + std::strerror(errno) + ")";
        return false;
    }
    char buffer[4096];
    std::size_t count = 0;
    // A count of 0 means either the end of the file or an error, which ferror tells apart after
    // the loop. Appending by count keeps zero bytes in the text.
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, count);
    }
    const bool failed = std::ferror(file) != 0;
    // Saved before fclose, which may change errno.
    const int reason = errno;
    std::fclose(file);
    if (failed) {
        error = path + ": cannot read (" + std::strerror(reason) + ")";
        return false;
    }
    return true;
}

}  // namespace

SaverAdd AddSaverToSettings(const std::string& settingsPath, const std::string& defaultsPath,
                            std::string& error) {
    std::string settings;
    std::string defaults;
    // The settings are read first and a failure there skips the defaults, so the error names the
    // file that failed first.
    if (!ReadText(settingsPath, settings, error) || !ReadText(defaultsPath, defaults, error)) {
        return SaverAdd::kFailed;
    }
    // The entry is added to the text in memory. kPresent and kNoDefaults return before anything is
    // written, which leaves the file on disk as it was.
    switch (AddProgram(settings, defaults, kEntry, kProgram)) {
        case ProgramsChange::kPresent:
            return SaverAdd::kPresent;
        case ProgramsChange::kNoDefaults:
            error = defaultsPath +
                    ": no list of display modes to start from (is xscreensaver installed?)";
            return SaverAdd::kFailed;
        case ProgramsChange::kAdded:
            break;
    }
    return ReplaceFileContents(settingsPath, settings, error) ? SaverAdd::kAdded
                                                              : SaverAdd::kFailed;
}

int AddSaverForUser(const char* home) {
    // A relative HOME would put the settings file under whatever the working directory is, so it
    // is refused, as is an empty one.
    if (home == nullptr || home[0] != '/') {
        std::fputs("flyover-saver: -add: HOME is not set to a directory\n", stderr);
        return 1;
    }
    std::string error;
    switch (AddSaverToSettings(std::string(home) + "/.xscreensaver", kSaverDefaults, error)) {
        case SaverAdd::kAdded:
            std::puts("added flyover to ~/.xscreensaver");
            return 0;
        case SaverAdd::kPresent:
            std::puts("flyover is already in ~/.xscreensaver");
            return 0;
        // Leaves the switch for the shared message below, which prints the line that
        // AddSaverToSettings put in error.
        case SaverAdd::kFailed:
            break;
    }
    std::fprintf(stderr, "flyover-saver: -add: %s\n", error.c_str());
    return 1;
}
