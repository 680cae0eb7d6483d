// The millisecond tick of the POSIX backends, read from the monotonic clock, and the wait for one.
#pragma once

#include <poll.h>

#include <cstdint>
#include <ctime>

// The time from the monotonic clock's reading `now` to the millisecond boundary at which the tick
// becomes `tick`; zero once the tick has reached it (the difference taken modulo 2^32 as a signed
// count).
timespec TimeUntilTick(std::uint32_t tick, const timespec& now);

// Waits until ReadTick() reaches `tick`, one of the `count` descriptors at `watched` is ready
// (those below 0 are skipped) or a signal is caught; not at all once the tick has been reached.
void PollUntilTick(std::uint32_t tick, pollfd* watched, nfds_t count);
