// ReadTick (display/display.h) for the Windows backends: the system's millisecond count.
#include <windows.h>

#include "display/display.h"

std::uint32_t ReadTick() {
    return GetTickCount();
}
