#include "tools/capture/binary_stdout.h"

#ifdef _WIN32
// NOTE: the Windows C runtime opens standard output in text mode, which would turn every 0x0A
// byte of a frame into 0x0D 0x0A; _setmode switches the descriptor to binary.
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

bool SetBinaryMode(std::FILE* stream) {
#ifdef _WIN32
    std::fflush(stream);
    return _setmode(_fileno(stream), _O_BINARY) != -1;
#else
    (void)stream;
    return true;
#endif
}

bool IsTerminal(std::FILE* stream) {
#ifdef _WIN32
    return _isatty(_fileno(stream)) != 0;
#else
    return isatty(fileno(stream)) != 0;
#endif
}
