// Output files written under a temporary name and renamed into place once complete.
#include "tools/common/output_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "tools/common/streams.h"

namespace fs = std::filesystem;

namespace {

// "LABEL PATH", or PATH alone when there is no label.
std::string NameOf(const std::string& label, const std::string& path) {
    return label.empty() ? path : label + " " + path;
}

// Takes the descriptor `fd` (-1: the open failed) as the file's stream.
bool Adopt(OutputFile& file, int fd, const char* what, std::string& error) {
    // On failure the error is composed before AbandonReplacement runs, since cleaning up could
    // change the errno it reports.
    file.stream = fd >= 0 ? StreamOf(fd) : nullptr;
    if (file.stream == nullptr) {
        FileError(file.label, file.path, what, error);
        AbandonReplacement(file.replacement);
        return false;
    }
    file.ownsStream = true;
    return true;
}

}  // namespace

bool FileError(const std::string& label, const std::string& path, const char* what,
               std::string& error) {
    // Reads errno as it stands, so call this straight after the failing call.
    error = NameOf(label, path) + ": " + what + " (" + std::strerror(errno) + ")";
    return false;
}

bool OpenOutputFile(const std::string& label, const std::string& path, std::FILE* standardOutput,
                    OutputFile& file, std::string& error) {
    // Clears whatever an earlier use left, so ownsStream stays false unless Adopt sets it; for "-"
    // that keeps standard output from being closed.
    file = OutputFile{};
    file.label = label;
    file.path = path;
    if (path == "-") {
        if (!SetBinaryOutput(standardOutput)) {
            return FileError(label, "-", "cannot switch standard output to binary", error);
        }
        file.stream = standardOutput;
        return true;
    }
    std::error_code code;
    // status() follows links, so a link to a device counts as a device. A missing file is
    // not_found, which goes on to be created; none means the status could not be read.
    const fs::file_type type = fs::status(path, code).type();
    if (type == fs::file_type::none) {
        error = NameOf(file.label, file.path) + ": cannot read its status (" + code.message() + ")";
        return false;
    }
    if (type == fs::file_type::directory) {
        error = NameOf(file.label, file.path) + ": is a directory";
        return false;
    }
    if (type != fs::file_type::not_found && type != fs::file_type::regular) {
        // NOTE: a device or a named pipe (/dev/null, a pipe into an encoder) is written in
        // place: renaming a file over it would replace the device node itself.
        return Adopt(file, OpenInPlace(path), "cannot open", error);
    }
    std::string reason;
    if (!BeginReplacement(path, true, file.replacement, reason)) {
        error = NameOf(file.label, file.path) + ": " + reason;
        return false;
    }
    return Adopt(file, file.replacement.fd, "cannot create", error);
}

bool WriteOutputFile(OutputFile& file, const void* data, std::size_t size, std::string& error) {
    // Data is buffered, so a full disk may show up only at the flush in CloseOutputFile.
    if (std::fwrite(data, 1, size, file.stream) != size) {
        return FileError(file.label, file.path, "write failed", error);
    }
    return true;
}

bool CloseOutputFile(OutputFile& file, std::string& error) {
    std::FILE* stream = file.stream;
    // Cleared before anything can fail, so a later commit or discard cannot close the stream
    // twice.
    file.stream = nullptr;
    if (!file.ownsStream) {
        return std::fflush(stream) == 0 || FileError(file.label, file.path, "write failed", error);
    }
    // The flush comes first because syncing the descriptor cannot reach bytes still in the stdio
    // buffer. A file written in place has no temporary name and skips the sync.
    const bool synced = std::fflush(stream) == 0 &&
                        (file.replacement.temporary.empty() || SyncFile(file.replacement.fd));
    // Kept because fclose may overwrite errno; if the flush or sync failed, that earlier cause is
    // the one reported.
    const int cause = errno;
    if (std::fclose(stream) != 0 || !synced) {
        errno = synced ? errno : cause;
        return FileError(file.label, file.path, "write failed", error);
    }
    return true;
}

bool CommitOutputFile(OutputFile& file, std::string& error) {
    // A failed close leaves the replacement pending, for DiscardOutputFile to drop.
    if (file.stream != nullptr && !CloseOutputFile(file, error)) {
        return false;
    }
    if (file.replacement.temporary.empty()) {
        return true;
    }
    std::string reason;
    if (!FinishReplacement(file.replacement, reason)) {
        error = NameOf(file.label, file.path) + ": " + reason;
        return false;
    }
    return true;
}

void DiscardOutputFile(OutputFile& file) {
    if (file.stream != nullptr) {
        if (file.ownsStream) {
            std::fclose(file.stream);
        } else {
            std::fflush(file.stream);
        }
        file.stream = nullptr;
    }
    // Runs even when the stream is already closed, as after a failed commit.
    AbandonReplacement(file.replacement);
}

bool SameOutput(const std::string& a, const std::string& b, std::FILE* standardOutput) {
    // An empty path matches nothing, not even another empty one.
    if (a.empty() || b.empty()) {
        return false;
    }
    if (SameOpenFile(a, b, standardOutput)) {
        return true;
    }
    // Past this point both must be real paths; "-" would otherwise resolve to a file of that name.
    if (a == "-" || b == "-") {
        return false;
    }
    std::error_code code;
    // Works for outputs that do not exist yet: "out.y4m" and "./out.y4m" compare equal.
    return fs::weakly_canonical(fs::absolute(a, code), code) ==
           fs::weakly_canonical(fs::absolute(b, code), code);
}
