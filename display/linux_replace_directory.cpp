// A directory of numbered files replaced whole on Linux, by one exchange of two directories.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "display/posix_temporary.h"
#include "display/replace_directory.h"
#include "display/signal_cleanup.h"
#include "display/temporary_name.h"

namespace {

// The number of a numbered file's `name`, or 0 when the name is not one.
unsigned NumberOf(const DirectoryReplacement& replacement, const std::string& name) {
    const std::string& prefix = replacement.prefix;
    const std::string& suffix = replacement.suffix;
    // The length test comes first, so prefix and suffix cannot overlap and at least six digits lie
    // between them. With prefix "f" and suffix ".x", "f000012.x" gives 12, while "f12.x" is too
    // short and gives 0.
    if (name.size() < prefix.size() + 6 + suffix.size() || name.compare(0, prefix.size(), prefix) ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix)) {
        return 0;
    }
    const std::string digits =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    unsigned long number = 0;
    for (const char c : digits) {
        // Tested before the multiplication, so number is at most 429,496,729 when it grows by a
        // digit.
        if (c < '0' || c > '9' || number > 0xFFFFFFFFul / 10) {
            return 0;
        }
        number = number * 10 + static_cast<unsigned>(c - '0');
    }
    return number > 0xFFFFFFFFul ? 0 : static_cast<unsigned>(number);
}

// Checks that `dir` holds only numbered regular files, noting the highest number.
bool OnlyNumberedFiles(DirectoryReplacement& replacement, std::string& reason) {
    DIR* dir = opendir(replacement.target.c_str());
    if (dir == nullptr) {
        return Reason("cannot read the directory", reason);
    }
    bool only = true;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        struct stat status {};
        const unsigned number = NumberOf(replacement, name);
        const std::string path = replacement.target + "/" + name;
        // A file numbered 0 is refused like a foreign name, and lstat makes a symbolic link count
        // as itself, not as the regular file it may point to.
        if (number == 0 || lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
            reason = "holds '" + name + "', which is not a frame; nothing was written";
            only = false;
            break;
        }
        // The highest number, not a count: files 1 and 7 give 7, so that the later removal reaches
        // past the gap.
        replacement.oldFiles = std::max(replacement.oldFiles, number);
    }
    closedir(dir);
    return only;
}

void SyncDirectory(const std::string& path) {
    // Best effort: a directory that cannot be opened or synced does not fail the replacement.
    const int dir = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
}

// Removes numbered files 1 to `count` of `dir`, then `dir` itself; false when it stays.
bool RemoveNumbered(const DirectoryReplacement& replacement, const std::string& dir,
                    unsigned count) {
    for (unsigned number = 1; number <= count; ++number) {
        // Failures are ignored because numbers may be missing; rmdir below refuses a directory
        // that still holds anything, and that decides the result.
        unlink(
            (dir + "/" + NumberedFileName(replacement.prefix, number, replacement.suffix)).c_str());
    }
    return rmdir(dir.c_str()) == 0;
}

}  // namespace

// Checks the target before making anything, then leaves an empty temporary directory for
// CreateNextFile to fill. FinishDirectoryReplacement or AbandonDirectoryReplacement ends what this
// begins.
bool BeginDirectoryReplacement(const std::string& dir, const std::string& prefix,
                               const std::string& suffix, DirectoryReplacement& replacement,
                               std::string& reason) {
    replacement = DirectoryReplacement{};
    replacement.target = dir;
    replacement.prefix = prefix;
    replacement.suffix = suffix;
    // "frames//" becomes "frames", while "/" alone is kept.
    while (replacement.target.size() > 1 && replacement.target.back() == '/') {
        replacement.target.pop_back();
    }
    struct stat status {};
    mode_t mode = 0777;  // a new directory: the umask's mode
    if (stat(replacement.target.c_str(), &status) == 0) {
        if (!S_ISDIR(status.st_mode)) {
            reason = "not a directory";
            return false;
        }
        if (!OnlyNumberedFiles(replacement, reason)) {
            return false;
        }
        replacement.replaces = true;
        mode = status.st_mode & 07777;
    } else if (errno != ENOENT) {
        return Reason("cannot read its status", reason);
    }
    RemoveStaleTemporaries(replacement.target);
    int& slot = replacement.cleanupSlot;
    const auto make = [&](const char* name) {
        // Registered before mkdir, so that a signal between the two steps still finds the
        // directory; a failed mkdir withdraws the entry.
        slot = AddCleanupDirectory(name, prefix.c_str(), suffix.c_str());
        const int made = mkdir(name, 0700);
        if (made != 0) {
            // Saved because RemoveCleanup may change errno, and the caller of this lambda should
            // see mkdir's own error.
            const int error = errno;
            RemoveCleanup(slot);
            slot = -1;
            errno = error;
        }
        return made;
    };
    int made = -1;
    if (!MakeBeside(replacement.target, make, replacement.temporary, made, reason)) {
        return false;
    }
    if (replacement.replaces) {
        chmod(replacement.temporary.c_str(), mode);
    } else {
        // NOTE: mkdir applies the umask; the directory was made private until it is filled.
        const mode_t mask = umask(0);
        // The umask can only be read by setting it, so the old value goes straight back. With 022,
        // a new directory gets 0777 & ~022 = 0755.
        umask(mask);
        chmod(replacement.temporary.c_str(), mode & ~mask);
    }
    return true;
}

std::string NumberedFileName(const std::string& prefix, unsigned number,
                             const std::string& suffix) {
    char digits[16];
    // At least six digits: 12 gives "000012" and 1000000 keeps its seven.
    std::snprintf(digits, sizeof digits, "%06u", number);
    return prefix + digits + suffix;
}

int CreateNextFile(DirectoryReplacement& replacement) {
    const unsigned number = replacement.newFiles + 1;
    // Entered before it exists, so that a signal finds whatever was made.
    SetCleanupCount(replacement.cleanupSlot, number);
    const std::string name = replacement.temporary + "/" +
                             NumberedFileName(replacement.prefix, number, replacement.suffix);
    // O_EXCL makes an existing name an error instead of overwriting it. The count rises only on
    // success, so a failed call leaves the same number for the next one. The caller owns the
    // descriptor.
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
        replacement.newFiles = number;
    }
    return fd;
}

bool FinishDirectoryReplacement(DirectoryReplacement& replacement, std::string& reason) {
    // The new files' directory entries are flushed before the directory takes the target's name.
    SyncDirectory(replacement.temporary);
    const char* temporary = replacement.temporary.c_str();
    const char* target = replacement.target.c_str();
    if (!replacement.replaces) {
        // Nothing stood at the target when the replacement began; if a directory with files has
        // appeared there since, rename fails and the new files are discarded.
        if (rename(temporary, target) != 0) {
            Reason("cannot rename into place", reason);
            AbandonDirectoryReplacement(replacement);
            return false;
        }
        // The temporary name is gone now, so the cleanup entry and the stored path go too, and a
        // later abandon has no directory to remove.
        RemoveCleanup(replacement.cleanupSlot);
        replacement.cleanupSlot = -1;
        replacement.temporary.clear();
        SyncDirectory(DirectoryOf(replacement.target));
        return true;
    }
    // The old files are the temporary directory's from the swap on, for a signal as for the rest.
    SetCleanupCount(replacement.cleanupSlot, std::max(replacement.oldFiles, replacement.newFiles));
    // The exchange is atomic: the target's name leads to the whole old directory or the whole new
    // one, never to neither. On failure the temporary directory still holds the new files, which
    // the abandon removes.
    if (renameat2(AT_FDCWD, temporary, AT_FDCWD, target, RENAME_EXCHANGE) != 0) {
        Reason("cannot swap the new frames into place", reason);
        AbandonDirectoryReplacement(replacement);
        return false;
    }
    SyncDirectory(DirectoryOf(replacement.target));
    const std::string old = replacement.temporary;
    // After the swap the temporary name leads to the old files. With 120 old and 90 new, numbers 1
    // to 120 are tried.
    const bool removed =
        RemoveNumbered(replacement, old, std::max(replacement.oldFiles, replacement.newFiles));
    RemoveCleanup(replacement.cleanupSlot);
    replacement.cleanupSlot = -1;
    replacement.temporary.clear();
    // Failure at this point differs from those above: the target already holds the new files, and
    // only the old directory is left over.
    return removed ||
           Reason(("the new frames are in place, but the old ones stay in " + old).c_str(), reason);
}

void AbandonDirectoryReplacement(DirectoryReplacement& replacement) {
    // An empty path means that nothing was made or that it was already dealt with, so repeating
    // the call removes no files. The target is not touched.
    if (!replacement.temporary.empty()) {
        RemoveNumbered(replacement, replacement.temporary, replacement.newFiles);
        replacement.temporary.clear();
    }
    RemoveCleanup(replacement.cleanupSlot);
    replacement.cleanupSlot = -1;
}
