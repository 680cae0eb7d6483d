// flyover-saver -add: the module added to the user's list of display modes in ~/.xscreensaver.
#pragma once

#include <string>

enum class SaverAdd { kAdded, kPresent, kFailed };

// The daemon's own settings, whose list of display modes a user without one of their own has.
extern const char kSaverDefaults[];

// Adds the module's entry to the end of the list in the settings file `settingsPath`, keeping
// every other line as it is; a file without a list (or no file) gets the one of `defaultsPath`
// with the module's entry after it. kPresent, the file untouched, when an entry (enabled or
// disabled) runs the module already. On kFailed `error` is one line and the file is unchanged.
SaverAdd AddSaverToSettings(const std::string& settingsPath, const std::string& defaultsPath,
                            std::string& error);

// Adds the module to $HOME/.xscreensaver (`home` is HOME's value, null when unset) and says what
// was done in one line: on standard output with exit code 0, or why not on standard error with 1.
int AddSaverForUser(const char* home);
