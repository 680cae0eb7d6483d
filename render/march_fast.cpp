#include "render/march_fast.h"

#include "render/march_fast_fixed.h"

bool CpuHasAvx2() {
    // The builtin also checks that the operating system saves the 256-bit registers.
    return __builtin_cpu_supports("avx2");
}
