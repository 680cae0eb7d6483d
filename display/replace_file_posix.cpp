// The POSIX steps of a file's replacement: the temporary file made, synced and renamed.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>

#include "display/posix_temporary.h"
#include "display/replace_file.h"
#include "display/replacement_steps.h"
#include "display/signal_cleanup.h"
#include "display/temporary_name.h"

namespace {

constexpr int kMaxLinks = 40;     // as many as the kernel follows in one path
constexpr int kMaxAttempts = 16;  // names already taken before giving up

// Whether the process `pid` is gone: kill finds no such process.
bool ProcessGone(long pid) {
    // Signal 0 sends nothing and merely tests for the process. The range check comes first, since
    // kill takes 0 and negative values as process groups and the cast could cut a large one short.
    // A process that may not be signalled gives EPERM and so counts as alive.
    return pid != static_cast<long>(getpid()) && pid > 0 && pid <= INT_MAX &&
           kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Removes the temporary file or directory `path` a killed run left; a directory loses its files.
void RemoveStale(const std::string& path) {
    struct stat status {};
    // lstat, so that a symbolic link is itself removed rather than what it leads to.
    if (lstat(path.c_str(), &status) != 0) {
        return;
    }
    if (!S_ISDIR(status.st_mode)) {
        unlink(path.c_str());
        return;
    }
    if (DIR* dir = opendir(path.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = path + "/" + entry->d_name;
            // Skips "." and ".." as well as real subdirectories; with one of those left inside,
            // the rmdir below fails and the directory stays.
            if (lstat(name.c_str(), &status) == 0 && !S_ISDIR(status.st_mode)) {
                unlink(name.c_str());
            }
        }
        closedir(dir);
    }
    rmdir(path.c_str());
}

// Gives the new file `fd` the owner, group and mode of `status` as far as the runner may.
bool KeepOwnerAndMode(int fd, const struct stat& status) {
    if ((status.st_uid != geteuid() || status.st_gid != getegid()) &&
        fchown(fd, status.st_uid, status.st_gid) != 0) {
        // NOTE: only root gives a file away; a member of the file's group may still keep that.
        if (fchown(fd, static_cast<uid_t>(-1), status.st_gid) != 0 && errno != EPERM) {
            return false;
        }
    }
    // After the owner: changing it clears the set-id bits.
    return fchmod(fd, status.st_mode & 07777) == 0;
}

}  // namespace

// Reads errno, so it must come before any call that could change it. The constant false lets
// callers fail with `return Reason(...)`.
bool Reason(const char* what, std::string& reason) {
    reason = std::string(what) + " (" + std::strerror(errno) + ")";
    return false;
}

void RemoveStaleTemporaries(const std::string& target) {
    const std::string directory = DirectoryOf(target);
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole target is the base
    // name.
    const std::string base = target.substr(target.rfind('/') + 1);
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = readdir(dir)) {
        long pid = 0;
        if (IsTemporaryNameFor(base, entry->d_name, pid) && ProcessGone(pid)) {
            RemoveStale(directory + "/" + entry->d_name);
        }
    }
    closedir(dir);
}

bool MakeBeside(const std::string& target, const std::function<int(const char*)>& make,
                std::string& temporary, int& result, std::string& reason) {
    std::random_device device;
    std::mt19937_64 random((std::uint64_t{device()} << 32) ^ device());
    const std::string directory = DirectoryOf(target);
    const std::string base = target.substr(target.rfind('/') + 1);
    if (base.size() > NAME_MAX) {
        errno = ENAMETOOLONG;
        return Reason("cannot create", reason);
    }
    // Only EEXIST earns another random name; a full disk or a forbidden directory would fail the
    // same way under each. `make` must therefore leave errno as its own failure set it.
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        temporary = directory + "/" +
                    TemporaryNameFor(base, static_cast<long>(getpid()), random(), NAME_MAX);
        result = make(temporary.c_str());
        if (result >= 0) {
            return true;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    temporary.clear();
    return Reason("cannot create", reason);
}

bool ResolveLinks(const std::string& path, std::string& resolved, std::string& reason) {
    resolved = path;
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat status {};
        if (lstat(resolved.c_str(), &status) != 0) {
            // A name that does not exist is a success: `resolved` is then the file to be created,
            // whether given directly or held by a dangling link.
            return errno == ENOENT || Reason("cannot read its status", reason);
        }
        if (!S_ISLNK(status.st_mode)) {
            return true;
        }
        char link[PATH_MAX];
        const ssize_t length = readlink(resolved.c_str(), link, sizeof link - 1);
        if (length < 0) {
            return Reason("cannot follow the link", reason);
        }
        const std::string next(link, static_cast<std::size_t>(length));
        // A relative link counts from the directory that holds it, not from the working directory:
        // /a/b leading to ../c becomes /a/../c.
        resolved = next.front() == '/' ? next : DirectoryOf(resolved) + "/" + next;
    }
    errno = ELOOP;
    return Reason("cannot follow the link", reason);
}

bool BeginReplacement(const std::string& path, bool removeOnSignal, Replacement& replacement,
                      std::string& reason) {
    replacement = Replacement{};
    if (!ResolveLinks(path, replacement.target, reason)) {
        return false;
    }
    const std::string& target = replacement.target;
    struct stat status {};
    const bool exists = stat(target.c_str(), &status) == 0;
    if (!exists && errno != ENOENT) {
        return Reason("cannot read its status", reason);
    }
    if (exists && !AcceptTarget(S_ISREG(status.st_mode), status.st_nlink, reason)) {
        return false;
    }
    RemoveStaleTemporaries(target);
    int& slot = replacement.cleanupSlot;
    const auto make = [&](const char* name) {
        // Entered before it exists, so that no moment has the file and not the entry.
        slot = removeOnSignal ? AddCleanupFile(name) : -1;
        // O_EXCL makes a taken name fail with EEXIST, which MakeBeside answers with another name.
        // When replacing, 0600 keeps the contents private until KeepOwnerAndMode sets the old
        // mode; a new file's 0666 is cut down by the umask.
        const int fd =
            open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, exists ? 0600 : 0666);
        if (fd < 0) {
            // Kept across RemoveCleanup, because MakeBeside decides by errno whether to try again.
            const int error = errno;
            RemoveCleanup(slot);
            slot = -1;
            errno = error;
        }
        return fd;
    };
    if (!MakeBeside(target, make, replacement.temporary, replacement.fd, reason)) {
        return false;
    }
    if (exists && !KeepOwnerAndMode(replacement.fd, status)) {
        // The reason is taken before close can change errno. The descriptor is then closed and set
        // to -1, as AbandonReplacement expects a closed file and the caller must not close it
        // again.
        Reason("cannot give it the old file's owner and mode", reason);
        close(replacement.fd);
        replacement.fd = -1;
        AbandonReplacement(replacement);
        return false;
    }
    return true;
}

bool SyncFile(int fd) {
    return fsync(fd) == 0;
}

bool RenameOver(const std::string& from, const std::string& to, std::string& reason) {
    if (rename(from.c_str(), to.c_str()) != 0) {
        return Reason("cannot rename into place", reason);
    }
    // The rename itself reaches the disk with the directory.
    const int dir = open(DirectoryOf(to).c_str(), O_RDONLY | O_DIRECTORY);
    // A failure to open or sync the directory is not reported: the rename has already happened,
    // and false would claim that the target is unchanged.
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

int OpenInPlace(const std::string& path) {
    // With neither O_CREAT nor O_TRUNC, a missing file is an error and old bytes beyond those
    // written remain.
    return open(path.c_str(), O_WRONLY | O_CLOEXEC);
}

std::FILE* StreamOf(int fd) {
    std::FILE* stream = fdopen(fd, "wb");
    if (stream == nullptr) {
        const int cause = errno;
        close(fd);
        errno = cause;
    }
    return stream;
}

bool SameOpenFile(const std::string& a, const std::string& b, std::FILE* standardOutput) {
    struct stat first {};
    struct stat second {};
    const auto identify = [&](const std::string& path, struct stat& status) {
        // "-" is looked up through the stream's descriptor, so output redirected to a file is
        // recognised as that file when the other path names it.
        return path == "-" ? fstat(fileno(standardOutput), &status) == 0
                           : stat(path.c_str(), &status) == 0;
    };
    // Inode numbers are unique only within a device, so both must match. If either path cannot be
    // looked up the answer is false.
    return identify(a, first) && identify(b, second) && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}
