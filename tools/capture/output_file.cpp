/*
 * Writes an output under a temporary name beside its destination and renames it on commit, so an
 * unfinished file never stands under the final name. A file is opened, written any number of
 * times, then committed or discarded. An open file with an empty `tempPath` is standard output,
 * which is flushed but not closed or renamed.
 */
#include "tools/capture/output_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "tools/capture/binary_stdout.h"

namespace fs = std::filesystem;

std::string TemporaryNameFor(const std::string& path) {
    for (unsigned attempt = 0;; ++attempt) {
        std::string name = path + ".part";
        if (attempt > 0) {
            name += std::to_string(attempt);
        }
        std::error_code code;
        // Tries x.part, x.part1, x.part2 and on. The link itself is examined, so a dangling link
        // counts as a taken name; following it would report the name free and the data would go to
        // the link's target.
        if (fs::symlink_status(name, code).type() == fs::file_type::not_found) {
            return name;
        }
    }
}

// Reads errno, so it must be called before anything else can change it. The result is false in
// every case, to let callers return it directly.
bool FileError(const std::string& label, const std::string& path, const char* what,
               std::string& error) {
    error = label + " " + path + ": " + what + " (" + std::strerror(errno) + ")";
    return false;
}

bool OpenOutputFile(const std::string& label, const std::string& path, std::FILE* standardOutput,
                    OutputFile& file, std::string& error) {
    file = OutputFile{label, path, "", nullptr};
    if (path == "-") {
        if (!SetBinaryMode(standardOutput)) {
            return FileError(label, "-", "cannot switch standard output to binary", error);
        }
        file.stream = standardOutput;
        return true;
    }
    std::error_code code;
    // Caught here because the temporary file could still be created beside a directory, and the
    // failure would only show at the rename, after all the work.
    if (fs::is_directory(path, code)) {
        error = label + " " + path + ": is a directory";
        return false;
    }
    file.tempPath = TemporaryNameFor(path);
    file.stream = std::fopen(file.tempPath.c_str(), "wb");
    if (file.stream == nullptr) {
        // Nothing was created, so a later discard must have no name to remove.
        file.tempPath.clear();
        return FileError(label, path, "cannot create", error);
    }
    return true;
}

bool WriteOutputFile(OutputFile& file, const void* data, std::size_t size, std::string& error) {
    if (std::fwrite(data, 1, size, file.stream) != size) {
        return FileError(file.label, file.path, "write failed", error);
    }
    return true;
}

bool CommitOutputFile(OutputFile& file, std::string& error) {
    if (file.tempPath.empty()) {
        if (std::fflush(file.stream) != 0) {
            return FileError(file.label, file.path, "write failed", error);
        }
        file.stream = nullptr;
        return true;
    }
    const int closed = std::fclose(file.stream);
    // fclose ends the stream even when it fails, so the pointer is dropped before the result is
    // looked at. `tempPath` stays set on failure, which lets DiscardOutputFile remove the partial
    // file.
    file.stream = nullptr;
    if (closed != 0) {
        return FileError(file.label, file.path, "write failed", error);
    }
    std::error_code code;
    fs::rename(file.tempPath, file.path, code);
    if (code) {
        error =
            file.label + " " + file.path + ": cannot rename into place (" + code.message() + ")";
        return false;
    }
    file.tempPath.clear();
    return true;
}

void DiscardOutputFile(OutputFile& file) {
    if (file.stream != nullptr) {
        if (file.tempPath.empty()) {
            std::fflush(file.stream);
        } else {
            std::fclose(file.stream);
        }
        file.stream = nullptr;
    }
    if (!file.tempPath.empty()) {
        std::error_code code;
        fs::remove(file.tempPath, code);
        file.tempPath.clear();
    }
}
