// A file written whole under a temporary name beside the file it replaces, then renamed over it:
// created exclusively under a name no other run can take, with the old file's mode and owner.
#pragma once

#include <cstdio>
#include <string>

struct Replacement {
    std::string target;     // what the rename replaces: the path with its links followed
    std::string temporary;  // the file being written; empty when there is none
    int fd = -1;            // open for writing; the caller closes it (directly or via its stream)
    int cleanupSlot = -1;   // its entry in the table a termination signal removes; -1: none
};

// Follows the links of `path` to the name a replacement writes: the file a link leads to, or the
// name a dangling link holds. On failure `reason` says why.
bool ResolveLinks(const std::string& path, std::string& resolved, std::string& reason);

// Resolves `path`, removes stale temporary files a killed run left beside the target, and
// creates the temporary file: the target's mode and, where the runner may, owner and group (a new
// file: the umask's mode). A target that is not a regular file, or that has other hard links, is
// refused. `removeOnSignal` enters it in the termination-signal table. On failure `reason` says
// why (no path) and nothing is left.
bool BeginReplacement(const std::string& path, bool removeOnSignal, Replacement& replacement,
                      std::string& reason);

// Flushes the file's data to the disk; false with errno set on failure.
bool SyncFile(int fd);

// Renames the temporary file (already synced and closed) over the target and syncs its
// directory. On failure `reason` says why and the temporary file is removed.
bool FinishReplacement(Replacement& replacement, std::string& reason);

// Removes the temporary file (already closed); harmless when there is none.
void AbandonReplacement(Replacement& replacement);

// Opens an existing file or a device named `path` to write in place; -1 with errno on failure.
int OpenInPlace(const std::string& path);

// A binary stream writing to `fd`, which it owns from then on; nullptr (and `fd` closed) on
// failure, errno set.
std::FILE* StreamOf(int fd);

// True when `a` and `b` are one open file (same device and inode; "-" is `standardOutput`).
// Paths that name nothing yet are compared by name by the caller.
bool SameOpenFile(const std::string& a, const std::string& b, std::FILE* standardOutput);
