// The seeded random generator of the tests and benchmarks (SplitMix64): every build and run sees
// the same numbers for the same seed.
#pragma once

#include <cstddef>
#include <cstdint>

struct Random {
    std::uint64_t state;

    // The next 64 random bits.
    std::uint64_t Next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A number in [0, n), n >= 1.
    std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(Next() % n); }
    // A double in [0, 1).
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1p-53; }
    // A single in [low, high].
    float Between(float low, float high) {
        return static_cast<float>(low + (static_cast<double>(high) - low) * Unit());
    }
    // Fills bytes[0..count) with the low byte of one number each.
    void Fill(std::uint8_t* bytes, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            bytes[i] = static_cast<std::uint8_t>(Next());
        }
    }
};
