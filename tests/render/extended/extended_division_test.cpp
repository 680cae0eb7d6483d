// The extended division's rounding next to a tie: quotients in [1/2, 1) whose exact value lies
// within a unit of the remainder of halfway between two 64-bit significands, on either side. Each
// is built from the quotient and remainder it must have, so the correctly rounded result is known
// in plain integer arithmetic on every target; where the x87 is present it is asked too.
//
// Random operands reach these quotients about once in 2^63 divisions. An exact tie itself cannot
// occur: (2q + 1) * divisor = numerator * 2^65 would need a divisor divisible by 2^65.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "render/extended.h"
#include "render/fpu.h"
#include "tests/render/extended/x87_reference.h"

namespace {

constexpr std::uint64_t kTop = 0x8000000000000000u;
constexpr std::int32_t kBias = 16383;

// The high word of a * b + c, in 32-bit pieces so that every target computes it alike.
std::uint64_t HighOfMulAdd(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    const std::uint64_t aLow = a & 0xFFFFFFFFu, aHigh = a >> 32;
    const std::uint64_t bLow = b & 0xFFFFFFFFu, bHigh = b >> 32;
    const std::uint64_t lowLow = aLow * bLow;
    const std::uint64_t cross1 = aHigh * bLow + (lowLow >> 32);  // cannot overflow
    const std::uint64_t cross2 = aLow * bHigh + (cross1 & 0xFFFFFFFFu);
    std::uint64_t high = aHigh * bHigh + (cross1 >> 32) + (cross2 >> 32);
    const std::uint64_t low = (cross2 << 32) | (lowLow & 0xFFFFFFFFu);
    high += low + c < low;  // the carry of adding c
    return high;
}

// The inverse of an odd `d` modulo 2^64, by Newton's iteration (each step doubles the bits).
std::uint64_t InverseOdd(std::uint64_t d) {
    std::uint64_t x = d;  // right in 3 bits, as d * d = 1 modulo 8
    for (int i = 0; i < 5; ++i) {
        x *= 2 - d * x;
    }
    return x;
}

struct NearTie {
    std::uint64_t numerator, divisor;  // significands, top bits set, numerator < divisor
    std::uint64_t quotient;            // floor(numerator * 2^64 / divisor), in [2^63, 2^64)
    std::uint64_t remainder;
};

// A division whose 64-bit quotient leaves `remainder` = floor(divisor / 2) + offset, for an odd
// divisor: offset 0 is half a unit of the remainder below the tie, 1 half a unit above it. The
// quotient q solves q * divisor + remainder = 0 modulo 2^64, so numerator * 2^64 is exactly
// q * divisor + remainder; divisors whose numerator comes out below 2^63 are drawn again.
NearTie MakeNearTie(std::mt19937_64& random, std::int64_t offset) {
    for (;;) {
        NearTie t;
        t.divisor = random() | kTop | 1;
        t.remainder = (t.divisor >> 1) + static_cast<std::uint64_t>(offset);
        t.quotient = (0 - t.remainder) * InverseOdd(t.divisor);
        t.numerator = HighOfMulAdd(t.quotient, t.divisor, t.remainder);
        if (t.numerator >= kTop) {
            return t;
        }
    }
}

TEST(ExtendedDivision, RoundsQuotientsBesideATieToNearest) {
    if (kHaveX87) {
        SetExtendedPrecision();
    }
    std::mt19937_64 random(20261225);
    // Remainders one and a half, and a half, units below the tie, then a half and one and a half
    // above it.
    for (const std::int64_t offset : {-1, 0, 1, 2}) {
        int failures = 0;
        for (int i = 0; i < 20000 && failures < 5; ++i) {
            const NearTie t = MakeNearTie(random, offset);
            ASSERT_GE(t.quotient, kTop);
            ASSERT_LT(t.numerator, t.divisor);
            // Exponents that keep the quotient normal, from near the bottom of the range to near
            // the top; either sign.
            const auto exponentA = static_cast<std::int32_t>(1 + random() % 0x7FFD);
            const std::int32_t lowest = std::max(1, exponentA - 0x3FFD);
            const std::int32_t highest = std::min(0x7FFE, exponentA + 0x3FFD);
            const auto exponentB =
                lowest + static_cast<std::int32_t>(random() % (highest - lowest + 1));
            const std::uint16_t signA = random() % 2 == 0 ? 0 : 0x8000;
            const std::uint16_t signB = random() % 2 == 0 ? 0 : 0x8000;
            const Extended a = {t.numerator, static_cast<std::uint16_t>(signA | exponentA)};
            const Extended b = {t.divisor, static_cast<std::uint16_t>(signB | exponentB)};

            // Twice the remainder against the divisor: never equal, as the divisor is odd.
            std::uint64_t significand = t.quotient + (t.remainder > t.divisor - t.remainder);
            std::int32_t exponent = exponentA - exponentB + kBias - 1;
            if (significand == 0) {  // rounded up out of the significand
                significand = kTop;
                ++exponent;
            }
            const Extended expected = {significand,
                                       static_cast<std::uint16_t>((signA ^ signB) | exponent)};
            const Extended result = ExtendedDiv(a, b);
            if (!(result == expected)) {
                ++failures;
                ADD_FAILURE() << testing::PrintToString(a) << " / " << testing::PrintToString(b)
                              << " (remainder " << t.remainder << " of " << t.divisor << "): soft "
                              << testing::PrintToString(result) << ", exact "
                              << testing::PrintToString(expected);
            }
            if (kHaveX87 && failures == 0) {
                ASSERT_EQ(X87Div(a, b), expected) << "the exact rounding disagrees with the x87";
            }
        }
    }
}

}  // namespace
