// The x87 80-bit extended arithmetic the march is defined in, computed with integers only.
#pragma once

#include <cstdint>

// An x87 80-bit extended value, laid out as the x87 stores it: 64-bit significand with explicit
// integer bit, then 1 sign bit and 15 exponent bits (bias 16383).
struct Extended {
    std::uint64_t significand;
    std::uint16_t signExponent;
};

// Each operation gives the bits the x87 gives with precision control 64-bit, rounding to nearest
// with ties to even and every exception masked. Unnormals, pseudo-infinities and pseudo-NaNs are
// invalid operands there and give the default NaN (or the integer indefinite), as here.

Extended ExtendedFromFloat(
    float value);  // exact widening of a single (subnormals, inf, NaN: quiet)
Extended ExtendedAdd(Extended a, Extended b);  // a + b rounded to 64 bits, ties to even
Extended ExtendedMul(Extended a, Extended b);  // a * b
Extended ExtendedDiv(Extended a, Extended b);  // a / b
std::int64_t ExtendedToInt64(
    Extended a);  // rint, ties to even; NaN, inf, out of range -> 0x8000000000000000
