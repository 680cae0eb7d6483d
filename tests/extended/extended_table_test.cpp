// The soft extended operations on tables of edge cases, with the bits the x87 gives for each.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <span>

#include "render/extended.h"
#include "render/fpu.h"
#include "tests/extended/x87_reference.h"

namespace {

// A value written as the x87 stores it: sign and exponent word, then the significand.
constexpr Extended X(std::uint16_t signExponent, std::uint64_t significand) {
    // The braces fill Extended's members in their own order, significand first, so the arguments
    // change places here. Bit 15 of signExponent is the sign, the low 15 bits are the exponent
    // biased by 0x3FFF, and bit 63 of the significand is the explicit integer bit. X(0xC000,
    // 0xA000000000000000) is -2.5: the exponent 0x4000 gives 2^1, and the significand is 1.25.
    // Exponent 0 has the scale of exponent 1, so X(0x0000, 1) is 2^(1 - 16383 - 63) = 2^-16445,
    // the smallest denormal.
    return {significand, signExponent};
}

// One row for an operation of two operands. Sums, products and quotients share the type, so a
// single loop can check all three; which operation a row means depends only on the table it stands
// in.
struct Case {
    // Goes into the trace of a failed check. The loops print no index, so this text is what leads
    // back from a failure to its row; keep it distinct within a table.
    const char* what;
    // The operands are passed in this order, which matters for quotients: a is the dividend and b
    // the divisor. The expected value is given as bits, so a row can state the sign of a zero or
    // the payload of a NaN. Rows that expect a NaN pass only if Extended's equality holds between
    // identical NaNs, which a numeric comparison would deny.
    Extended a, b, expected;
};

// One row for the conversion to a signed 64-bit integer. It needs its own type because the result
// is an integer and there is only one operand.
struct IntegerCase {
    const char* what;
    Extended a;
    // The two's complement bits of the signed result, kept unsigned so that negative results can
    // be written in hexadecimal: -1.5 rounds to -2, written 0xFFFFFFFFFFFFFFFE. The bits
    // 0x8000000000000000 stand both for a true -2^63 and for the answer to a NaN, an infinity or a
    // value out of range, so the number alone does not tell which case a row covers.
    std::uint64_t expected;
};

// One row for widening a single. It has no label; the test traces the bits of the input instead.
struct FloatCase {
    // The input is kept as bits rather than as a float literal, because a literal cannot spell a
    // signalling NaN or a chosen NaN payload.
    std::uint32_t bits;
    Extended expected;
};

// Expected results recorded from the x87 (precision control 64-bit, nearest, exceptions masked);
// on x87 builds each test also checks them against the x87 itself.
const Case kSums[] = {
    {"+0 + +0", X(0x0000, 0x0000000000000000), X(0x0000, 0x0000000000000000),
     X(0x0000, 0x0000000000000000)},
    {"-0 + -0", X(0x8000, 0x0000000000000000), X(0x8000, 0x0000000000000000),
     X(0x8000, 0x0000000000000000)},
    {"+0 + -0", X(0x0000, 0x0000000000000000), X(0x8000, 0x0000000000000000),
     X(0x0000, 0x0000000000000000)},
    {"-0 + +0", X(0x8000, 0x0000000000000000), X(0x0000, 0x0000000000000000),
     X(0x0000, 0x0000000000000000)},
    {"1 - 1: exact cancellation is +0", X(0x3FFF, 0x8000000000000000),
     X(0xBFFF, 0x8000000000000000), X(0x0000, 0x0000000000000000)},
    {"-1 + 1", X(0xBFFF, 0x8000000000000000), X(0x3FFF, 0x8000000000000000),
     X(0x0000, 0x0000000000000000)},
    {"-denormal + denormal", X(0x8000, 0x0000000000000001), X(0x0000, 0x0000000000000001),
     X(0x0000, 0x0000000000000000)},
    {"-0 + smallest denormal", X(0x8000, 0x0000000000000000), X(0x0000, 0x0000000000000001),
     X(0x0000, 0x0000000000000001)},
    {"1 + -0", X(0x3FFF, 0x8000000000000000), X(0x8000, 0x0000000000000000),
     X(0x3FFF, 0x8000000000000000)},
    {"pseudo-denormal + 0 is normal", X(0x0000, 0x8000000000000000), X(0x0000, 0x0000000000000000),
     X(0x0001, 0x8000000000000000)},
    {"1 + 2^-64: tie, 1 is even", X(0x3FFF, 0x8000000000000000), X(0x3FBF, 0x8000000000000000),
     X(0x3FFF, 0x8000000000000000)},
    {"(1 + 2^-63) + 2^-64: tie, rounds up", X(0x3FFF, 0x8000000000000001),
     X(0x3FBF, 0x8000000000000000), X(0x3FFF, 0x8000000000000002)},
    {"1 + just over half an ulp", X(0x3FFF, 0x8000000000000000), X(0x3FBF, 0x8000000000000001),
     X(0x3FFF, 0x8000000000000001)},
    {"(2 - 2^-63) + 2^-64: carry out", X(0x3FFF, 0xFFFFFFFFFFFFFFFF), X(0x3FBF, 0x8000000000000000),
     X(0x4000, 0x8000000000000000)},
    {"1 - 2^-65: tie below 1, 1 is even", X(0x3FFF, 0x8000000000000000),
     X(0xBFBE, 0x8000000000000000), X(0x3FFF, 0x8000000000000000)},
    {"1 - 0.75 * 2^-64", X(0x3FFF, 0x8000000000000000), X(0xBFBE, 0xC000000000000000),
     X(0x3FFE, 0xFFFFFFFFFFFFFFFF)},
    {"1 - (2^-65 + 2^-128)", X(0x3FFF, 0x8000000000000000), X(0xBFBE, 0x8000000000000001),
     X(0x3FFE, 0xFFFFFFFFFFFFFFFF)},
    {"1 + 2^-200", X(0x3FFF, 0x8000000000000000), X(0x3F37, 0x8000000000000000),
     X(0x3FFF, 0x8000000000000000)},
    {"1 - 2^-200", X(0x3FFF, 0x8000000000000000), X(0xBF37, 0x8000000000000000),
     X(0x3FFF, 0x8000000000000000)},
    {"(1 + 2^-63) - 2^-127: distance 127", X(0x3FFF, 0x8000000000000001),
     X(0xBF80, 0x8000000000000000), X(0x3FFF, 0x8000000000000001)},
    {"(1 + 2^-63) - 2^-128: distance 128", X(0x3FFF, 0x8000000000000001),
     X(0xBF7F, 0x8000000000000000), X(0x3FFF, 0x8000000000000001)},
    {"(1 + 2^-63) - 1: cancellation to one bit", X(0x3FFF, 0x8000000000000001),
     X(0xBFFF, 0x8000000000000000), X(0x3FC0, 0x8000000000000000)},
    {"1.5 - (1 + 2^-63)", X(0x3FFF, 0xC000000000000000), X(0xBFFF, 0x8000000000000001),
     X(0x3FFD, 0xFFFFFFFFFFFFFFFC)},
    // A power of two less the value one binade below with every bit set: the difference is 2^-64
    // of the power of two, at either end of the range, in every sign and down to the denormals.
    {"1 - (1 - 2^-64)", X(0x3FFF, 0x8000000000000000), X(0xBFFE, 0xFFFFFFFFFFFFFFFF),
     X(0x3FBF, 0x8000000000000000)},
    {"-1 + (1 - 2^-64)", X(0xBFFF, 0x8000000000000000), X(0x3FFE, 0xFFFFFFFFFFFFFFFF),
     X(0xBFBF, 0x8000000000000000)},
    {"2^16383 - (2^16383 - 2^16319)", X(0x7FFE, 0x8000000000000000), X(0xFFFD, 0xFFFFFFFFFFFFFFFF),
     X(0x7FBE, 0x8000000000000000)},
    {"-2^16383 + (2^16383 - 2^16319)", X(0xFFFE, 0x8000000000000000), X(0x7FFD, 0xFFFFFFFFFFFFFFFF),
     X(0xFFBE, 0x8000000000000000)},
    {"2^-16318 - (2^-16318 - 2^-16382): smallest normal", X(0x0041, 0x8000000000000000),
     X(0x8040, 0xFFFFFFFFFFFFFFFF), X(0x0001, 0x8000000000000000)},
    {"2^-16319 - (2^-16319 - 2^-16383): denormal", X(0x0040, 0x8000000000000000),
     X(0x803F, 0xFFFFFFFFFFFFFFFF), X(0x0000, 0x4000000000000000)},
    {"2^-16381 - (2^-16381 - 2^-16445): smallest denormal", X(0x0002, 0x8000000000000000),
     X(0x8001, 0xFFFFFFFFFFFFFFFF), X(0x0000, 0x0000000000000001)},
    {"-2^-16381 + (2^-16381 - 2^-16445)", X(0x8002, 0x8000000000000000),
     X(0x0001, 0xFFFFFFFFFFFFFFFF), X(0x8000, 0x0000000000000001)},
    {"2^-16381 - pseudo-denormal (2^-16381 - 2^-16445)", X(0x0002, 0x8000000000000000),
     X(0x8000, 0xFFFFFFFFFFFFFFFF), X(0x0000, 0x0000000000000001)},
    {"largest + largest overflows", X(0x7FFE, 0xFFFFFFFFFFFFFFFF), X(0x7FFE, 0xFFFFFFFFFFFFFFFF),
     X(0x7FFF, 0x8000000000000000)},
    {"-largest - largest", X(0xFFFE, 0xFFFFFFFFFFFFFFFF), X(0xFFFE, 0xFFFFFFFFFFFFFFFF),
     X(0xFFFF, 0x8000000000000000)},
    {"largest + half its ulp: tie, odd, overflows", X(0x7FFE, 0xFFFFFFFFFFFFFFFF),
     X(0x7FBE, 0x8000000000000000), X(0x7FFF, 0x8000000000000000)},
    {"largest + a quarter ulp", X(0x7FFE, 0xFFFFFFFFFFFFFFFF), X(0x7FBD, 0x8000000000000000),
     X(0x7FFE, 0xFFFFFFFFFFFFFFFF)},
    {"smallest normal - smallest denormal", X(0x0001, 0x8000000000000000),
     X(0x8000, 0x0000000000000001), X(0x0000, 0x7FFFFFFFFFFFFFFF)},
    {"denormal + denormal", X(0x0000, 0x0000000000000001), X(0x0000, 0x0000000000000001),
     X(0x0000, 0x0000000000000002)},
    {"largest denormal + smallest denormal", X(0x0000, 0x7FFFFFFFFFFFFFFF),
     X(0x0000, 0x0000000000000001), X(0x0001, 0x8000000000000000)},
    {"1.5 * smallest normal - smallest normal", X(0x0001, 0xC000000000000000),
     X(0x8001, 0x8000000000000000), X(0x0000, 0x4000000000000000)},
    {"pseudo-denormal + smallest denormal", X(0x0000, 0x8000000000000000),
     X(0x0000, 0x0000000000000001), X(0x0001, 0x8000000000000001)},
    {"inf - inf", X(0x7FFF, 0x8000000000000000), X(0xFFFF, 0x8000000000000000),
     X(0xFFFF, 0xC000000000000000)},
    {"inf + largest", X(0x7FFF, 0x8000000000000000), X(0x7FFE, 0xFFFFFFFFFFFFFFFF),
     X(0x7FFF, 0x8000000000000000)},
    {"-inf + 1", X(0xFFFF, 0x8000000000000000), X(0x3FFF, 0x8000000000000000),
     X(0xFFFF, 0x8000000000000000)},
    {"inf + inf", X(0x7FFF, 0x8000000000000000), X(0x7FFF, 0x8000000000000000),
     X(0x7FFF, 0x8000000000000000)},
    {"quiet NaN + 1", X(0x7FFF, 0xC000000000000001), X(0x3FFF, 0x8000000000000000),
     X(0x7FFF, 0xC000000000000001)},
    {"1 + signalling NaN: quieted", X(0x3FFF, 0x8000000000000000), X(0x7FFF, 0x8000000000000001),
     X(0x7FFF, 0xC000000000000001)},
    {"signalling NaN + quiet NaN", X(0x7FFF, 0xBFFFFFFFFFFFFFFF), X(0x7FFF, 0xC000000000000001),
     X(0x7FFF, 0xC000000000000001)},
    {"two signalling NaNs: the larger", X(0x7FFF, 0x8000000000000001),
     X(0xFFFF, 0xBFFFFFFFFFFFFFFF), X(0xFFFF, 0xFFFFFFFFFFFFFFFF)},
    {"NaNs with equal significands: the positive", X(0xFFFF, 0xC000000000000001),
     X(0x7FFF, 0xC000000000000001), X(0x7FFF, 0xC000000000000001)},
    {"negative NaNs with equal significands", X(0xFFFF, 0xC000000000000001),
     X(0xFFFF, 0xC000000000000001), X(0xFFFF, 0xC000000000000001)},
    {"default NaN + quiet NaN", X(0xFFFF, 0xC000000000000000), X(0x7FFF, 0xC000000000000001),
     X(0x7FFF, 0xC000000000000001)},
    {"inf + NaN", X(0x7FFF, 0x8000000000000000), X(0xFFFF, 0x8000000000000001),
     X(0xFFFF, 0xC000000000000001)},
    {"unnormal + 1", X(0x3FFF, 0x4000000000000000), X(0x3FFF, 0x8000000000000000),
     X(0xFFFF, 0xC000000000000000)},
    {"pseudo-infinity + 1", X(0x7FFF, 0x0000000000000000), X(0x3FFF, 0x8000000000000000),
     X(0xFFFF, 0xC000000000000000)},
    {"pseudo-NaN + quiet NaN", X(0x7FFF, 0x4000000000000001), X(0x7FFF, 0xC000000000000001),
     X(0xFFFF, 0xC000000000000000)},
};

// Several rows sit on a rounding boundary. In "just over half the smallest denormal" the exact
// product is about -(1 + 2^-64 - 2^-127) * 2^-16446, a little beyond half of 2^-16445, so it must
// round away from zero to one denormal unit. Rounding first to 64 bits would give exactly
// 2^-16446, a tie, and a second rounding would then turn it into -0. The row therefore fails for
// code that rounds twice. Results that underflow to zero keep the sign of the product, as
// -smallest denormal * 0.25 shows.
const Case kProducts[] = {
    {"0 * inf", X(0x0000, 0x0000000000000000), X(0x7FFF, 0x8000000000000000),
     X(0xFFFF, 0xC000000000000000)},
    {"inf * -0", X(0x7FFF, 0x8000000000000000), X(0x8000, 0x0000000000000000),
     X(0xFFFF, 0xC000000000000000)},
    {"-0 * 3", X(0x8000, 0x0000000000000000), X(0x4000, 0xC000000000000000),
     X(0x8000, 0x0000000000000000)},
    {"-0 * -0", X(0x8000, 0x0000000000000000), X(0x8000, 0x0000000000000000),
     X(0x0000, 0x0000000000000000)},
    {"inf * -2", X(0x7FFF, 0x8000000000000000), X(0xC000, 0x8000000000000000),
     X(0xFFFF, 0x8000000000000000)},
    {"largest * 2 overflows", X(0x7FFE, 0xFFFFFFFFFFFFFFFF), X(0x4000, 0x8000000000000000),
     X(0x7FFF, 0x8000000000000000)},
    {"2^8000 * 2^8000", X(0x5F3F, 0x8000000000000000), X(0x5F3F, 0x8000000000000000),
     X(0x7E7F, 0x8000000000000000)},
    {"-largest * largest", X(0xFFFE, 0xFFFFFFFFFFFFFFFF), X(0x7FFE, 0xFFFFFFFFFFFFFFFF),
     X(0xFFFF, 0x8000000000000000)},
    {"smallest normal * 0.5", X(0x0001, 0x8000000000000000), X(0x3FFE, 0x8000000000000000),
     X(0x0000, 0x4000000000000000)},
    {"smallest denormal * 0.5: tie to 0", X(0x0000, 0x0000000000000001),
     X(0x3FFE, 0x8000000000000000), X(0x0000, 0x0000000000000000)},
    {"3 denormals * 0.5: tie to 2", X(0x0000, 0x0000000000000003), X(0x3FFE, 0x8000000000000000),
     X(0x0000, 0x0000000000000002)},
    {"smallest denormal * 0.75", X(0x0000, 0x0000000000000001), X(0x3FFE, 0xC000000000000000),
     X(0x0000, 0x0000000000000001)},
    {"-smallest denormal * 0.25", X(0x8000, 0x0000000000000001), X(0x3FFD, 0x8000000000000000),
     X(0x8000, 0x0000000000000000)},
    {"largest denormal * (1 + 2^-63): rounds to normal", X(0x0000, 0x7FFFFFFFFFFFFFFF),
     X(0x3FFF, 0x8000000000000001), X(0x0001, 0x8000000000000000)},
    {"(1 + 2^-63) * 1.5: tie, odd, up", X(0x3FFF, 0x8000000000000001),
     X(0x3FFF, 0xC000000000000000), X(0x3FFF, 0xC000000000000002)},
    {"(1 + 2^-63)^2", X(0x3FFF, 0x8000000000000001), X(0x3FFF, 0x8000000000000001),
     X(0x3FFF, 0x8000000000000002)},
    {"(2 - 2^-63)^2", X(0x3FFF, 0xFFFFFFFFFFFFFFFF), X(0x3FFF, 0xFFFFFFFFFFFFFFFF),
     X(0x4000, 0xFFFFFFFFFFFFFFFE)},
    {"smallest normal * 2^-63", X(0x0001, 0x8000000000000000), X(0x3FC0, 0x8000000000000000),
     X(0x0000, 0x0000000000000001)},
    {"smallest normal * 2^-64: tie to 0", X(0x0001, 0x8000000000000000),
     X(0x3FBF, 0x8000000000000000), X(0x0000, 0x0000000000000000)},
    {"smallest normal * 1.5 * 2^-64", X(0x0001, 0x8000000000000000), X(0x3FBF, 0xC000000000000000),
     X(0x0000, 0x0000000000000001)},
    {"just over half the smallest denormal rounds up", X(0x10F9, 0x8000000000000001),
     X(0xAEC6, 0xFFFFFFFFFFFFFFFF), X(0x8000, 0x0000000000000001)},
    {"2^16383 * smallest denormal", X(0x7FFE, 0x8000000000000000), X(0x0000, 0x0000000000000001),
     X(0x3FC1, 0x8000000000000000)},
    {"denormal * denormal underflows to 0", X(0x0000, 0x7FFFFFFFFFFFFFFF),
     X(0x0000, 0x7FFFFFFFFFFFFFFF), X(0x0000, 0x0000000000000000)},
    {"pseudo-denormal * 1", X(0x0000, 0x8000000000000000), X(0x3FFF, 0x8000000000000000),
     X(0x0001, 0x8000000000000000)},
    {"quiet NaN * 0", X(0x7FFF, 0xC000000000000001), X(0x0000, 0x0000000000000000),
     X(0x7FFF, 0xC000000000000001)},
    {"signalling NaN * inf", X(0x7FFF, 0x8000000000000001), X(0x7FFF, 0x8000000000000000),
     X(0x7FFF, 0xC000000000000001)},
    {"unnormal * 0", X(0x3FFF, 0x4000000000000000), X(0x0000, 0x0000000000000000),
     X(0xFFFF, 0xC000000000000000)},
};

// A nonzero number over zero is an infinity signed by both operands, so 1 / -0 is negative, while
// 0 / 0 and inf / inf give the default NaN. "Largest denormal / (1 - 2^-64)" needs a single
// rounding: in denormal units the quotient lies just under 2^63 - 0.5 and must round down to 2^63
// - 1. Rounding to 64 bits first would reach the tie exactly and then go up to the smallest
// normal. In the 2^-15400 row the quotient is 1.5 * 2^-16400, which is 1.5 * 2^45 units of
// 2^-16445, or 0x300000000000.
const Case kQuotients[] = {
    {"1 / 0", X(0x3FFF, 0x8000000000000000), X(0x0000, 0x0000000000000000),
     X(0x7FFF, 0x8000000000000000)},
    {"-1 / 0", X(0xBFFF, 0x8000000000000000), X(0x0000, 0x0000000000000000),
     X(0xFFFF, 0x8000000000000000)},
    {"1 / -0", X(0x3FFF, 0x8000000000000000), X(0x8000, 0x0000000000000000),
     X(0xFFFF, 0x8000000000000000)},
    {"0 / 0", X(0x0000, 0x0000000000000000), X(0x0000, 0x0000000000000000),
     X(0xFFFF, 0xC000000000000000)},
    {"-0 / 3", X(0x8000, 0x0000000000000000), X(0x4000, 0xC000000000000000),
     X(0x8000, 0x0000000000000000)},
    {"inf / inf", X(0x7FFF, 0x8000000000000000), X(0xFFFF, 0x8000000000000000),
     X(0xFFFF, 0xC000000000000000)},
    {"inf / 0", X(0x7FFF, 0x8000000000000000), X(0x0000, 0x0000000000000000),
     X(0x7FFF, 0x8000000000000000)},
    {"-inf / 2", X(0xFFFF, 0x8000000000000000), X(0x4000, 0x8000000000000000),
     X(0xFFFF, 0x8000000000000000)},
    {"0 / inf", X(0x0000, 0x0000000000000000), X(0x7FFF, 0x8000000000000000),
     X(0x0000, 0x0000000000000000)},
    {"3 / -inf", X(0x4000, 0xC000000000000000), X(0xFFFF, 0x8000000000000000),
     X(0x8000, 0x0000000000000000)},
    {"denormal / 0", X(0x0000, 0x0000000000000001), X(0x0000, 0x0000000000000000),
     X(0x7FFF, 0x8000000000000000)},
    {"1 / 3", X(0x3FFF, 0x8000000000000000), X(0x4000, 0xC000000000000000),
     X(0x3FFD, 0xAAAAAAAAAAAAAAAB)},
    {"-2 / 3", X(0xC000, 0x8000000000000000), X(0x4000, 0xC000000000000000),
     X(0xBFFE, 0xAAAAAAAAAAAAAAAB)},
    {"1 / (2 - 2^-63)", X(0x3FFF, 0x8000000000000000), X(0x3FFF, 0xFFFFFFFFFFFFFFFF),
     X(0x3FFE, 0x8000000000000001)},
    {"(2 - 2^-63) / (1 + 2^-63)", X(0x3FFF, 0xFFFFFFFFFFFFFFFF), X(0x3FFF, 0x8000000000000001),
     X(0x3FFF, 0xFFFFFFFFFFFFFFFD)},
    {"3 / 1.5", X(0x4000, 0xC000000000000000), X(0x3FFF, 0xC000000000000000),
     X(0x4000, 0x8000000000000000)},
    {"largest / smallest denormal", X(0x7FFE, 0xFFFFFFFFFFFFFFFF), X(0x0000, 0x0000000000000001),
     X(0x7FFF, 0x8000000000000000)},
    {"smallest denormal / largest", X(0x0000, 0x0000000000000001), X(0x7FFE, 0xFFFFFFFFFFFFFFFF),
     X(0x0000, 0x0000000000000000)},
    {"smallest normal / 2", X(0x0001, 0x8000000000000000), X(0x4000, 0x8000000000000000),
     X(0x0000, 0x4000000000000000)},
    {"smallest denormal / 2: tie to 0", X(0x0000, 0x0000000000000001),
     X(0x4000, 0x8000000000000000), X(0x0000, 0x0000000000000000)},
    {"smallest normal / (2^64 - 1): just over half the smallest denormal",
     X(0x0001, 0x8000000000000000), X(0x403E, 0xFFFFFFFFFFFFFFFF), X(0x0000, 0x0000000000000001)},
    {"3 denormals / 2: tie to 2", X(0x0000, 0x0000000000000003), X(0x4000, 0x8000000000000000),
     X(0x0000, 0x0000000000000002)},
    {"largest denormal / (1 - 2^-64) stays denormal", X(0x0000, 0x7FFFFFFFFFFFFFFF),
     X(0x3FFE, 0xFFFFFFFFFFFFFFFF), X(0x0000, 0x7FFFFFFFFFFFFFFF)},
    {"largest denormal / (1 - 2^-63) rounds to normal", X(0x0000, 0x7FFFFFFFFFFFFFFF),
     X(0x3FFE, 0xFFFFFFFFFFFFFFFE), X(0x0001, 0x8000000000000000)},
    {"1.5 * 2^-15400 / 2^1000 underflows to a denormal", X(0x03D7, 0xC000000000000000),
     X(0x43E7, 0x8000000000000000), X(0x0000, 0x0000300000000000)},
    {"quiet NaN / 0", X(0x7FFF, 0xC000000000000001), X(0x0000, 0x0000000000000000),
     X(0x7FFF, 0xC000000000000001)},
    {"0 / signalling NaN", X(0x0000, 0x0000000000000000), X(0x7FFF, 0x8000000000000001),
     X(0x7FFF, 0xC000000000000001)},
    {"pseudo-NaN / 1", X(0x7FFF, 0x4000000000000001), X(0x3FFF, 0x8000000000000000),
     X(0xFFFF, 0xC000000000000000)},
};

// Ties go to the even integer, and the range is tested after rounding. With exponent 0x403D the
// significand counts halves, so 0xFFFFFFFFFFFFFFFF is 2^63 - 0.5: the tie goes up to 2^63, which
// does not fit. Its negative rounds to -2^63, which does fit, and both yield the same bits. An
// unnormal, with a nonzero exponent but a clear integer bit, is answered like a NaN, whereas a
// pseudo-denormal is a valid tiny value and rounds to 0.
const IntegerCase kIntegers[] = {
    {"+0", X(0x0000, 0x0000000000000000), 0x0000000000000000u},
    {"-0", X(0x8000, 0x0000000000000000), 0x0000000000000000u},
    {"0.5: tie to 0", X(0x3FFE, 0x8000000000000000), 0x0000000000000000u},
    {"1.5: tie to 2", X(0x3FFF, 0xC000000000000000), 0x0000000000000002u},
    {"2.5: tie to 2", X(0x4000, 0xA000000000000000), 0x0000000000000002u},
    {"-0.5", X(0xBFFE, 0x8000000000000000), 0x0000000000000000u},
    {"-1.5", X(0xBFFF, 0xC000000000000000), 0xFFFFFFFFFFFFFFFEu},
    {"-2.5", X(0xC000, 0xA000000000000000), 0xFFFFFFFFFFFFFFFEu},
    {"0.75", X(0x3FFE, 0xC000000000000000), 0x0000000000000001u},
    {"just over 0.5", X(0x3FFE, 0x8000000000000001), 0x0000000000000001u},
    {"just under 0.5", X(0x3FFD, 0xFFFFFFFFFFFFFFFF), 0x0000000000000000u},
    {"smallest denormal", X(0x0000, 0x0000000000000001), 0x0000000000000000u},
    {"2^62 + 0.5: tie to even", X(0x403D, 0x8000000000000001), 0x4000000000000000u},
    {"2^62 + 1.5", X(0x403D, 0x8000000000000003), 0x4000000000000002u},
    {"2^63 - 1", X(0x403D, 0xFFFFFFFFFFFFFFFE), 0x7FFFFFFFFFFFFFFFu},
    {"2^63 - 0.5: tie, rounds out of range", X(0x403D, 0xFFFFFFFFFFFFFFFF), 0x8000000000000000u},
    {"2^63 - 1.5: tie to even", X(0x403D, 0xFFFFFFFFFFFFFFFD), 0x7FFFFFFFFFFFFFFEu},
    {"-(2^63 - 0.5): tie to -2^63", X(0xC03D, 0xFFFFFFFFFFFFFFFF), 0x8000000000000000u},
    {"-(2^63 - 1.5)", X(0xC03D, 0xFFFFFFFFFFFFFFFD), 0x8000000000000002u},
    {"2^63", X(0x403E, 0x8000000000000000), 0x8000000000000000u},
    {"-2^63", X(0xC03E, 0x8000000000000000), 0x8000000000000000u},
    {"-2^63 - 1", X(0xC03E, 0x8000000000000001), 0x8000000000000000u},
    {"-(2^63 + 2)", X(0xC03E, 0x8000000000000002), 0x8000000000000000u},
    {"2^64 - 1", X(0x403E, 0xFFFFFFFFFFFFFFFF), 0x8000000000000000u},
    {"-(2^64 - 1)", X(0xC03E, 0xFFFFFFFFFFFFFFFF), 0x8000000000000000u},
    {"largest", X(0x7FFE, 0xFFFFFFFFFFFFFFFF), 0x8000000000000000u},
    {"inf", X(0x7FFF, 0x8000000000000000), 0x8000000000000000u},
    {"-inf", X(0xFFFF, 0x8000000000000000), 0x8000000000000000u},
    {"quiet NaN", X(0x7FFF, 0xC000000000000001), 0x8000000000000000u},
    {"signalling NaN", X(0x7FFF, 0x8000000000000001), 0x8000000000000000u},
    {"unnormal", X(0x3FFF, 0x4000000000000000), 0x8000000000000000u},
    {"pseudo-denormal", X(0x0000, 0x8000000000000000), 0x0000000000000000u},
};

// Widening moves the 24-bit significand to the top of the 64 bits and changes the exponent bias
// from 127 to 16383. For 0x3EAAAAAB the significand 0xAAAAAB becomes 0xAAAAAB0000000000, and the
// exponent 125 - 127 = -2 becomes 0x3FFD. Denormal singles come out normalized: 0x00000001 is
// 2^-149, with exponent 0x3FFF - 149 = 0x3F6A. A signalling NaN keeps its payload and gains the
// quiet bit, so 0x7F800001 gives 0xC000010000000000.
const FloatCase kFloats[] = {
    {0x00000000u, X(0x0000, 0x0000000000000000)}, {0x80000000u, X(0x8000, 0x0000000000000000)},
    {0x3F800000u, X(0x3FFF, 0x8000000000000000)}, {0xBFC00000u, X(0xBFFF, 0xC000000000000000)},
    {0x00000001u, X(0x3F6A, 0x8000000000000000)}, {0x80000001u, X(0xBF6A, 0x8000000000000000)},
    {0x007FFFFFu, X(0x3F80, 0xFFFFFE0000000000)}, {0x00800000u, X(0x3F81, 0x8000000000000000)},
    {0x7F7FFFFFu, X(0x407E, 0xFFFFFF0000000000)}, {0x7F800000u, X(0x7FFF, 0x8000000000000000)},
    {0xFF800000u, X(0xFFFF, 0x8000000000000000)}, {0x7FC00000u, X(0x7FFF, 0xC000000000000000)},
    {0x7F800001u, X(0x7FFF, 0xC000010000000000)}, {0xFFBFFFFFu, X(0xFFFF, 0xFFFFFF0000000000)},
    {0x3EAAAAABu, X(0x3FFD, 0xAAAAAB0000000000)},
};

using BinaryOp = Extended (*)(Extended, Extended);

// Compares the soft operation with the table on every build, and the x87 with the same table where
// there is one. Neither is compared directly with the other, so a failure shows which of the two
// departs from the recorded bits. The checks do not stop at a failure, and one run reports all the
// rows that differ.
void CheckTable(std::span<const Case> cases, BinaryOp soft, BinaryOp x87) {
    // Must come before the rows, since they hold results rounded to a 64-bit significand. With the
    // precision control at 53 bits, for example, the x87 would round 1 / 3 to a shorter
    // significand than 0xAAAAAAAAAAAAAAAB and fail the row.
    if (kHaveX87) {
        SetExtendedPrecision();
    }
    for (const Case& c : cases) {
        // The trace lasts until the end of the loop body, so it labels failures of both checks
        // below and does not carry over to the next row.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(soft(c.a, c.b), c.expected);
        if (kHaveX87) {
            // A failure here does not concern the soft operation: it points to a wrong row, the
            // x87's control settings or the x87 wrapper. The message keeps it apart from a failure
            // of the check above.
            EXPECT_EQ(x87(c.a, c.b), c.expected) << "the table disagrees with this x87";
        }
    }
}

TEST(ExtendedTable, Sums) {
    // X87Add is passed whether or not kHaveX87 is true, and CheckTable decides at run time whether
    // to call it. A build without an x87 therefore still needs a definition to link against; the
    // same holds for the other two tables.
    CheckTable(kSums, ExtendedAdd, X87Add);
}

TEST(ExtendedTable, Products) {
    CheckTable(kProducts, ExtendedMul, X87Mul);
}

TEST(ExtendedTable, Quotients) {
    // The only one of the three table operations whose operands cannot be exchanged, which is why
    // its table is left out of the commutativity test below.
    CheckTable(kQuotients, ExtendedDiv, X87Div);
}

// Compares the soft operations with themselves, operands exchanged, so it uses neither the
// expected results nor the x87. For two NaNs the larger significand wins, and between equal
// significands the positive one. A rule such as "take the first operand" could satisfy a row in
// one order but would fail here.
TEST(ExtendedTable, SumsAndProductsCommute) {
    // Includes the NaN choice, which depends on the operands, not on their order.
    for (const std::span<const Case> cases :
         {std::span<const Case>(kSums), std::span<const Case>(kProducts)}) {
        // The spans let one loop walk both arrays although their lengths, and so their types,
        // differ.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Both operations run on the rows of both tables, so the pairs chosen for products
            // also test addition and the other way round. No expected value exists for those
            // crossed uses; only the agreement of the two orders is checked.
            EXPECT_EQ(ExtendedAdd(c.b, c.a), ExtendedAdd(c.a, c.b));
            EXPECT_EQ(ExtendedMul(c.b, c.a), ExtendedMul(c.a, c.b));
        }
    }
}

// Follows the pattern of CheckTable, which cannot be used here because these functions take one
// operand and return an integer.
TEST(ExtendedTable, RoundingToInteger) {
    if (kHaveX87) {
        SetExtendedPrecision();
    }
    for (const IntegerCase& c : kIntegers) {
        SCOPED_TRACE(c.what);
        // The cast reinterprets the expected bits as two's complement, which C++20 defines for
        // values above 2^63 - 1 too: 0xFFFFFFFFFFFFFFFE becomes -2, and 0x8000000000000000 becomes
        // -2^63.
        EXPECT_EQ(ExtendedToInt64(c.a), static_cast<std::int64_t>(c.expected));
        if (kHaveX87) {
            EXPECT_EQ(X87ToInt64(c.a), static_cast<std::int64_t>(c.expected))
                << "the table disagrees with this x87";
        }
    }
}

// The precision is not set first, unlike in the other tests that use the x87: each single fits
// exactly in a 64-bit significand, so widening leaves nothing to round.
TEST(ExtendedTable, WideningSingles) {
    for (const FloatCase& c : kFloats) {
        // Copies the bits without a numeric conversion, which would change them. If passing the
        // float by value quiets a signalling NaN on the way, the result is the same, because the
        // table expects the quiet form with the payload kept.
        const float value = std::bit_cast<float>(c.bits);
        // Prints the input in hexadecimal, as the table writes it but without the prefix and
        // leading zeros: the row 0x00800000 appears as 800000.
        SCOPED_TRACE(testing::Message() << std::hex << c.bits);
        EXPECT_EQ(ExtendedFromFloat(value), c.expected);
        if (kHaveX87) {
            EXPECT_EQ(X87FromFloat(value), c.expected) << "the table disagrees with this x87";
        }
    }
}

}  // namespace
