#include "tools/common/output_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "tools/common/streams.h"

namespace fs = std::filesystem;

namespace {

// A name beside `path` that does not exist yet, for writing `path` in full before it appears.
std::string TemporaryNameFor(const std::string& path) {
    for (unsigned attempt = 0;; ++attempt) {
        std::string name = path + ".part";
        if (attempt > 0) {
            name += std::to_string(attempt);
        }
        std::error_code code;
        if (fs::symlink_status(name, code).type() == fs::file_type::not_found) {
            return name;
        }
    }
}

// "LABEL PATH", or PATH alone when there is no label.
std::string NameOf(const std::string& label, const std::string& path) {
    return label.empty() ? path : label + " " + path;
}

// Opens the temporary file that will become `file.finalPath`.
bool OpenTemporary(OutputFile& file, std::string& error) {
    file.tempPath = TemporaryNameFor(file.finalPath);
    file.stream = std::fopen(file.tempPath.c_str(), "wb");
    file.ownsStream = file.stream != nullptr;
    if (file.stream == nullptr) {
        file.tempPath.clear();
        return FileError(file.label, file.path, "cannot create", error);
    }
    return true;
}

}  // namespace

bool FileError(const std::string& label, const std::string& path, const char* what,
               std::string& error) {
    error = NameOf(label, path) + ": " + what + " (" + std::strerror(errno) + ")";
    return false;
}

bool OpenOutputFile(const std::string& label, const std::string& path, std::FILE* standardOutput,
                    OutputFile& file, std::string& error) {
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
    const fs::file_type type = fs::status(path, code).type();
    if (type == fs::file_type::directory) {
        error = NameOf(file.label, file.path) + ": is a directory";
        return false;
    }
    if (type != fs::file_type::not_found && type != fs::file_type::regular) {
        // NOTE: a device or a named pipe (/dev/null, a pipe into an encoder) is written in
        // place: renaming a file over it would replace the device node itself.
        file.stream = std::fopen(path.c_str(), "wb");
        file.ownsStream = file.stream != nullptr;
        return file.stream != nullptr || FileError(label, path, "cannot open", error);
    }
    file.finalPath = type == fs::file_type::regular ? fs::canonical(path, code).string() : path;
    if (code) {
        file.finalPath = path;
    }
    return OpenTemporary(file, error);
}

bool OpenReplacement(const std::string& label, const std::string& path, OutputFile& file,
                     std::string& error) {
    file = OutputFile{};
    file.label = label;
    file.path = path;
    file.finalPath = path;
    return OpenTemporary(file, error);
}

bool WriteOutputFile(OutputFile& file, const void* data, std::size_t size, std::string& error) {
    if (std::fwrite(data, 1, size, file.stream) != size) {
        return FileError(file.label, file.path, "write failed", error);
    }
    return true;
}

bool CloseOutputFile(OutputFile& file, std::string& error) {
    std::FILE* stream = file.stream;
    file.stream = nullptr;
    if ((file.ownsStream ? std::fclose(stream) : std::fflush(stream)) != 0) {
        return FileError(file.label, file.path, "write failed", error);
    }
    return true;
}

bool CommitOutputFile(OutputFile& file, std::string& error) {
    if (file.stream != nullptr && !CloseOutputFile(file, error)) {
        return false;
    }
    if (file.tempPath.empty()) {
        return true;
    }
    std::error_code code;
    fs::rename(file.tempPath, file.finalPath, code);
    if (code) {
        error =
            NameOf(file.label, file.path) + ": cannot rename into place (" + code.message() + ")";
        return false;
    }
    file.tempPath.clear();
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
    if (!file.tempPath.empty()) {
        std::error_code code;
        fs::remove(file.tempPath, code);
        file.tempPath.clear();
    }
}
