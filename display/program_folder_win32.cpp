// The running program's folder on Windows, from the module's file name.
#include "display/program_folder.h"

#include <windows.h>

std::size_t ProgramFolder(char* folder, std::size_t size) {
    if (size == 0 || size > MAXDWORD) {
        return 0;
    }
    const DWORD length = GetModuleFileNameA(nullptr, folder, static_cast<DWORD>(size));
    // A length of the whole buffer means the path was cut short.
    if (length == 0 || length >= size) {
        return 0;
    }
    std::size_t end = length;
    while (end > 0 && folder[end - 1] != '\\' && folder[end - 1] != '/') {
        --end;
    }
    folder[end] = '\0';
    return end;
}
