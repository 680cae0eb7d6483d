// ReadTick (display/display.h) for the POSIX backends.
#include "display/posix_tick.h"

#include "display/display.h"

std::uint32_t TickAt(const timespec& now) {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                                      static_cast<std::uint64_t>(now.tv_nsec) / 1000000u);
}

std::uint32_t ReadTick() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return TickAt(now);
}
