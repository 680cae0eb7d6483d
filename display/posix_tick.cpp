// ReadTick (display/display.h) for the POSIX backends, and their wait until a tick.
#include "display/posix_tick.h"

#include "display/display.h"

namespace {

constexpr long kNanosecondsPerMs = 1000000;

// The tick that the monotonic clock's reading `now` falls in: whole milliseconds, modulo 2^32.
std::uint32_t TickOfReading(const timespec& now) {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                                      static_cast<std::uint64_t>(now.tv_nsec / kNanosecondsPerMs));
}

timespec ReadMonotonicClock() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now;
}

}  // namespace

std::uint32_t ReadTick() {
    return TickOfReading(ReadMonotonicClock());
}

timespec TimeUntilTick(std::uint32_t tick, const timespec& now) {
    const auto remaining = static_cast<std::int32_t>(tick - TickOfReading(now));
    if (remaining <= 0) {
        return {};
    }
    // To the very millisecond boundary at which the tick becomes `tick`.
    const long long nanoseconds = remaining * 1000000LL - now.tv_nsec % kNanosecondsPerMs;
    return {static_cast<time_t>(nanoseconds / 1000000000LL),
            static_cast<long>(nanoseconds % 1000000000LL)};
}

void PollUntilTick(std::uint32_t tick, pollfd* watched, nfds_t count) {
    const timespec timeout = TimeUntilTick(tick, ReadMonotonicClock());
    if (timeout.tv_sec == 0 && timeout.tv_nsec == 0) {
        return;
    }
    ppoll(watched, count, &timeout, nullptr);
}
