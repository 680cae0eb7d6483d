// A file's contents replaced on POSIX systems: written beside it, then renamed over it.
#include "display/posix_replace_file.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "display/replace_file.h"

namespace {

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

// Writes the temporary file and renames it over the target, removing it on failure; signals are
// blocked around this by the caller.
bool WriteAndRename(const std::string& path, std::string_view contents, std::string& error) {
    Replacement replacement;
    std::string reason;
    if (!BeginReplacement(path, false, replacement, reason)) {
        error = path + ": " + reason;
        return false;
    }
    bool written = WriteAll(replacement.fd, contents) && SyncFile(replacement.fd);
    int cause = errno;
    if (close(replacement.fd) != 0 && written) {
        written = false;
        cause = errno;
    }
    if (!written) {
        error = path + ": cannot write (" + std::strerror(cause) + ")";
        AbandonReplacement(replacement);
        return false;
    }
    if (!FinishReplacement(replacement, reason)) {
        error = path + ": " + reason;
        return false;
    }
    return true;
}

}  // namespace

bool ReplaceFileContents(const std::string& path, std::string_view contents, std::string& error) {
    // NOTE: a termination signal between creating the temporary file and its rename would leave
    // it behind; blocked, it is delivered once the file is in place or gone.
    sigset_t termination;
    sigset_t previous;
    sigemptyset(&termination);
    for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE}) {
        sigaddset(&termination, signal);
    }
    sigprocmask(SIG_BLOCK, &termination, &previous);
    const bool replaced = WriteAndRename(path, contents, error);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return replaced;
}
