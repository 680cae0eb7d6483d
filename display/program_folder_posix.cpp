// The running program's folder on Linux, from /proc/self/exe.
#include "display/program_folder.h"

#include <unistd.h>

std::size_t ProgramFolder(char* folder, std::size_t size) {
    // NOTE: /proc/self/exe is Linux's; where there is none (the browser's worker) the folder
    // cannot be told. A WebAssembly build under node sees the host's, which names node itself, not
    // the module, so it cannot be told there either.
#ifdef __EMSCRIPTEN__
    static_cast<void>(folder);
    static_cast<void>(size);
    return 0;
#else
    if (size == 0) {
        return 0;
    }
    const ssize_t length = readlink("/proc/self/exe", folder, size);
    // A link that fills the buffer may have been cut short, and leaves no room for the zero.
    if (length <= 0 || static_cast<std::size_t>(length) >= size) {
        return 0;
    }
    std::size_t end = static_cast<std::size_t>(length);
    while (end > 0 && folder[end - 1] != '/') {
        --end;
    }
    folder[end] = '\0';
    return end;
#endif
}
