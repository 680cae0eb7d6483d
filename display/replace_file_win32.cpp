// The Windows steps of a file's replacement: the temporary file made, synced and moved over.
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "display/replace_file.h"
#include "display/replacement_steps.h"
#include "display/signal_cleanup.h"
#include "display/temporary_name.h"

namespace {

constexpr int kMaxAttempts = 16;  // names already taken before giving up
constexpr std::size_t kNameMax = 255;

bool Reason(const char* what, std::string& reason) {
    reason = std::string(what) + " (" + std::strerror(errno) + ")";
    return false;
}

std::size_t BaseStart(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\:");
    return slash == std::string::npos ? 0 : slash + 1;
}

}  // namespace

bool ResolveLinks(const std::string& path, std::string& resolved, std::string&) {
    // NOTE: links are rare on Windows and need privileges to make; a path is taken as it is.
    resolved = path;
    return true;
}

bool BeginReplacement(const std::string& path, bool removeOnSignal, Replacement& replacement,
                      std::string& reason) {
    replacement = Replacement{};
    replacement.target = path;
    struct _stat64 status {};
    const bool exists = _stat64(path.c_str(), &status) == 0;
    if (exists && !AcceptTarget((status.st_mode & _S_IFREG) != 0,
                                static_cast<unsigned long>(status.st_nlink), reason)) {
        return false;
    }
    // NOTE: without a process table to ask, temporary files a killed run left are not removed
    // here; their names (NAME.PID-RANDOM.part) tell them apart from any output.
    const std::size_t start = BaseStart(path);
    const std::string base = path.substr(start);
    std::random_device device;
    std::mt19937_64 random((std::uint64_t{device()} << 32) ^ device());
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        replacement.temporary =
            path.substr(0, start) + TemporaryNameFor(base, _getpid(), random(), kNameMax);
        const char* name = replacement.temporary.c_str();
        replacement.cleanupSlot = removeOnSignal ? AddCleanupFile(name) : -1;
        replacement.fd = _open(name, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                               _S_IREAD | _S_IWRITE);
        if (replacement.fd >= 0) {
            return true;
        }
        const int error = errno;
        RemoveCleanup(replacement.cleanupSlot);
        replacement.cleanupSlot = -1;
        errno = error;
        if (errno != EEXIST) {
            break;
        }
    }
    replacement.temporary.clear();
    return Reason("cannot create", reason);
}

bool SyncFile(int fd) {
    return _commit(fd) == 0;
}

bool RenameOver(const std::string& from, const std::string& to, std::string& reason) {
    // NOTE: MOVEFILE_WRITE_THROUGH returns once the move has reached the disk.
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ==
        0) {
        reason = "cannot rename into place (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    return true;
}

int OpenInPlace(const std::string& path) {
    return _open(path.c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
}

std::FILE* StreamOf(int fd) {
    std::FILE* stream = _fdopen(fd, "wb");
    if (stream == nullptr) {
        const int cause = errno;
        _close(fd);
        errno = cause;
    }
    return stream;
}

bool SameOpenFile(const std::string&, const std::string&, std::FILE*) {
    // NOTE: Windows' stat has no inode numbers; the caller's comparison of names stands alone.
    return false;
}
