#include "display/program_folder.h"

#include <climits>

#include <unistd.h>

std::string ProgramFolder() {
    // NOTE: /proc/self/exe is Linux's; where there is none (the browser's worker) the folder
    // cannot be told.
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    // A link that fills the buffer may have been cut short.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path) {
        return {};
    }
    const std::string program(path, static_cast<std::size_t>(length));
    const std::size_t slash = program.rfind('/');
    return slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
}
