// A single's bit pattern and back, for tests that check values bit for bit.
#pragma once

#include <bit>
#include <cstdint>

// The IEEE bit pattern of `f`.
inline std::uint32_t Bits(float f) {
    return std::bit_cast<std::uint32_t>(f);
}

// The single whose IEEE bit pattern is `b`.
inline float FromBits(std::uint32_t b) {
    return std::bit_cast<float>(b);
}
