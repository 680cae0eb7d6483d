// A directory of numbered files replaced whole: the new files are written into a temporary
// directory beside it, which then takes its place in one step.
#pragma once

#include <string>

struct DirectoryReplacement {
    std::string target;     // the directory replaced
    std::string temporary;  // the directory being filled; after the swap, the old one
    std::string prefix;     // the files' names: prefix, a number of at least six digits, suffix
    std::string suffix;
    bool replaces = false;  // whether `target` exists
    unsigned oldFiles = 0;  // the highest number among the old directory's files
    unsigned newFiles = 0;
    int cleanupSlot = -1;
};

// Checks that `dir` is missing or a directory holding only numbered files (anything else is
// refused rather than deleted), removes stale temporary directories a killed run left beside it
// and creates the temporary directory (the old one's mode), entered in the termination-signal
// table. On failure `reason` says why (no path) and nothing is left.
bool BeginDirectoryReplacement(const std::string& dir, const std::string& prefix,
                               const std::string& suffix, DirectoryReplacement& replacement,
                               std::string& reason);

// The name of numbered file `number`: `prefix`, at least six digits, `suffix`.
std::string NumberedFileName(const std::string& prefix, unsigned number, const std::string& suffix);

// Creates the next numbered file in the temporary directory; its descriptor, or -1 with errno.
int CreateNextFile(DirectoryReplacement& replacement);

// Syncs the temporary directory and swaps it with the target in one step (renames it into place
// when there was none), then removes the old files and directory. On failure `reason` says why.
bool FinishDirectoryReplacement(DirectoryReplacement& replacement, std::string& reason);

// Removes the temporary directory and its files; harmless when there is none.
void AbandonDirectoryReplacement(DirectoryReplacement& replacement);
