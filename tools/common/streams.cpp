// The standard streams in binary mode, and whether one is a terminal.
#include "tools/common/streams.h"

#ifdef _WIN32
// NOTE: the Windows C runtime opens the standard streams in text mode, which would turn every
// 0x0A byte written into 0x0D 0x0A, and 0x0D 0x0A read into 0x0A; _setmode switches the descriptor
// to binary. Output already buffered is flushed first, in the mode it was written in.
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

bool SwitchToBinary(std::FILE* stream) {
#ifdef _WIN32
    return _setmode(_fileno(stream), _O_BINARY) != -1;
#else
    (void)stream;
    return true;
#endif
}

}  // namespace

bool SetBinaryInput(std::FILE* stream) {
    return SwitchToBinary(stream);  // flushing an input stream is undefined
}

bool SetBinaryOutput(std::FILE* stream) {
    std::fflush(stream);
    return SwitchToBinary(stream);
}

bool IsTerminal(std::FILE* stream) {
#ifdef _WIN32
    return _isatty(_fileno(stream)) != 0;
#else
    return isatty(fileno(stream)) != 0;
#endif
}
