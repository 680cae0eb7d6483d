#include "render/march_fast.h"

#include "render/march_fast_fixed.h"

std::atomic<std::int32_t> fastMarchRedoCount{0};

bool CpuHasAvx2() {
    // The builtin also checks that the operating system saves the 256-bit registers.
    return __builtin_cpu_supports("avx2");
}

std::int32_t FastMarchRedoCount() {
    return fastMarchRedoCount.load(std::memory_order_relaxed);
}
