#include "display/posix_replace_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

bool Fail(const std::string& path, const char* what, std::string& error) {
    error = path + ": " + what + " (" + std::strerror(errno) + ")";
    return false;
}

bool WriteAll(int fd, std::string_view contents) {
    while (!contents.empty()) {
        const ssize_t written = write(fd, contents.data(), contents.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Writes the temporary file and renames it over `target`, removing it on failure; signals are
// blocked around this by the caller.
bool WriteAndRename(const std::string& target, mode_t mode, std::string_view contents,
                    std::string& error) {
    std::string temporary = target + ".new-XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        return Fail(target, "cannot create a file beside it", error);
    }
    bool written = fchmod(fd, mode) == 0 && WriteAll(fd, contents) && fsync(fd) == 0;
    int reason = errno;
    if (close(fd) != 0 && written) {
        written = false;
        reason = errno;
    }
    if (!written) {
        errno = reason;
        Fail(target, "cannot write", error);
        unlink(temporary.c_str());
        return false;
    }
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        Fail(target, "cannot rename into place", error);
        unlink(temporary.c_str());
        return false;
    }
    // The rename itself reaches the disk with the directory.
    const std::string directory = target.substr(0, target.rfind('/') + 1);
    const int dir = open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

}  // namespace

bool ReplaceFileContents(const std::string& path, std::string_view contents, std::string& error) {
    std::string target = path;
    struct stat status {};
    if (lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved) == nullptr) {
            return Fail(path, "cannot follow the link", error);
        }
        target = resolved;
    }
    mode_t mode = 0;
    if (stat(target.c_str(), &status) == 0) {
        if (!S_ISREG(status.st_mode)) {
            error = path + ": not a regular file";
            return false;
        }
        mode = status.st_mode & 07777;
    } else if (errno == ENOENT) {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    } else {
        return Fail(path, "cannot read its status", error);
    }
    // NOTE: a termination signal between creating the temporary file and its rename would leave
    // it behind; blocked, it is delivered once the file is in place or gone.
    sigset_t termination;
    sigset_t previous;
    sigemptyset(&termination);
    for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE}) {
        sigaddset(&termination, signal);
    }
    sigprocmask(SIG_BLOCK, &termination, &previous);
    const bool replaced = WriteAndRename(target, mode, contents, error);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return replaced;
}
