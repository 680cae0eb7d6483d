// Where the running program's own file lies, for finding the files that come with it.
#pragma once

#include <cstddef>

// Writes the folder that holds the running program's file, ending in its separator and then a
// terminating zero, into the `size` chars at `folder`, and returns its length; 0, with nothing
// usable written, when it cannot be told or does not fit.
// NOTE: Windows starts a screensaver with the system folder as its working directory, and a
// program started from a shortcut or another folder has that folder as its own, so the files
// that come with a program are found through this rather than through the working directory.
std::size_t ProgramFolder(char* folder, std::size_t size);
