// The program's entry as a Windows GUI-subsystem program.
#include <windows.h>

#include <cstdlib>

#include "app/flyover_command.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // NOTE: the C runtime splits the command line into __argc and __argv as for main().
    return RunFlyoverCommand(__argc, __argv, nullptr);
}
