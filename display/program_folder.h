// Where the running program's own file lies, for finding the files that come with it.
#pragma once

#include <string>

// The folder that holds the running program's file, ending in its separator; empty when it
// cannot be told.
// NOTE: Windows starts a screensaver with the system folder as its working directory, and a
// program started from a shortcut or another folder has that folder as its own, so the files
// that come with a program are found through this rather than through the working directory.
std::string ProgramFolder();
