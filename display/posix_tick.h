// The millisecond tick of the POSIX backends, read from the monotonic clock.
#pragma once

#include <cstdint>
#include <ctime>

// The tick that the monotonic clock's reading `now` falls in: whole milliseconds, modulo 2^32.
std::uint32_t TickAt(const timespec& now);
