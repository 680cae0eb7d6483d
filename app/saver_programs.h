// The screensaver daemon's list of display modes, the `programs` resource of its settings files
// (~/.xscreensaver, and its defaults in /etc/X11/app-defaults): read, and one module added to it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The entries of the last `programs` resource in `settings` (continuation lines joined, split at
// each \n), each trimmed of surrounding blanks, empty ones left out; none without the resource.
std::vector<std::string> ProgramEntries(std::string_view settings);

// Whether `entry` (as ProgramEntries gives it: a leading - when disabled, a visual such as GL:, a
// quoted name, then the command) runs `program`, written bare or with a directory.
bool RunsProgram(std::string_view entry, std::string_view program);

// `entry` as one line of the list the way the settings dialog writes it: indented to the
// command, padded, ending in the escaped newline and the continuation (\n\).
std::string ProgramLine(std::string_view entry);

enum class ProgramsChange { kAdded, kPresent, kNoDefaults };

// Adds `entry`, which runs `program`, to the end of the list in `settings`, changing nothing else
// of its text; kPresent (nothing changed) when an entry, enabled or not, runs `program` already.
// Settings without a list get one: the entries of `defaults` and then `entry` (kNoDefaults when
// `defaults` has none), after a header when `settings` is empty.
ProgramsChange AddProgram(std::string& settings, std::string_view defaults, std::string_view entry,
                          std::string_view program);
