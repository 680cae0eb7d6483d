// The program's entry as a Windows GUI-subsystem program; it reads none of its arguments.
#include <windows.h>

#include "app/flyover.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return RunFlyover();
}
