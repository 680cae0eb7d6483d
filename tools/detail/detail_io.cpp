#include "tools/detail/detail_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
// NOTE: the Windows C runtime opens standard output in text mode, which would turn every 0x0A
// byte into 0x0D 0x0A; _setmode switches the descriptor to binary.
#include <fcntl.h>
#include <io.h>
#endif

namespace {

bool UseBinaryStdout() {
#ifdef _WIN32
    return _setmode(_fileno(stdout), _O_BINARY) != -1;
#else
    return true;
#endif
}

}  // namespace

bool WriteDetailImage(const std::string& path, const DetailImage& image, std::string& error) {
    const bool toStdout = path == "-";
    const std::string name = toStdout ? "standard output" : "'" + path + "'";
    if (toStdout && !UseBinaryStdout()) {
        error = "cannot switch standard output to binary";
        return false;
    }
    std::FILE* file = toStdout ? stdout : std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot open " + name + ": " + std::strerror(errno);
        return false;
    }
    if (std::fwrite(image.cells, 1, sizeof image.cells, file) != sizeof image.cells) {
        error = "cannot write " + name + ": " + std::strerror(errno);
        if (!toStdout) {
            std::fclose(file);
        }
        return false;
    }
    if ((toStdout ? std::fflush(file) : std::fclose(file)) != 0) {
        error = "cannot write " + name + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
