// x87 extended addition, multiplication, division and conversions in portable integer code.
#include "render/extended.h"

#include <bit>
#include <cstring>

namespace {

constexpr std::int32_t kBias = 16383;
constexpr std::int32_t kMaxExponent = 0x7FFF;
constexpr std::uint64_t kIntegerBit = 0x8000000000000000u;
constexpr std::uint64_t kQuietBit = 0x4000000000000000u;
constexpr std::uint16_t kSignBit = 0x8000;
// What the x87 delivers for an invalid operation ("real indefinite") and fistp for a value it
// cannot convert ("integer indefinite").
constexpr Extended kDefaultNaN = {0xC000000000000000u, 0xFFFF};
constexpr std::uint64_t kIntegerIndefinite = 0x8000000000000000u;

enum class Kind { kZero, kFinite, kInfinity, kNaN, kInvalid };

// A finite nonzero value as sign, biased exponent and a significand with its top bit set:
// significand * 2^(exponent - kBias - 63). Denormal inputs get exponents below 1.
struct Unpacked {
    bool negative;
    std::int32_t exponent;
    std::uint64_t significand;
};

Kind Classify(Extended x) {
    const std::int32_t exponent = x.signExponent & kMaxExponent;
    const bool integerBit = (x.significand & kIntegerBit) != 0;
    if (exponent == 0) {
        // Denormals and pseudo-denormals both scale as exponent 1.
        return x.significand == 0 ? Kind::kZero : Kind::kFinite;
    }
    if (!integerBit) {
        return Kind::kInvalid;  // unnormal, pseudo-infinity, pseudo-NaN
    }
    if (exponent == kMaxExponent) {
        return x.significand == kIntegerBit ? Kind::kInfinity : Kind::kNaN;
    }
    return Kind::kFinite;
}

bool IsNegative(Extended x) {
    return (x.signExponent & kSignBit) != 0;
}

// Whether x is a normal number, which the march's operands nearly always are.
bool IsNormal(Extended x) {
    const std::uint32_t exponent = x.signExponent & kMaxExponent;
    return exponent - 1u < kMaxExponent - 1u && (x.significand & kIntegerBit) != 0;
}

Unpacked UnpackNormal(Extended x) {
    return {IsNegative(x), x.signExponent & kMaxExponent, x.significand};
}

// Unpacks a value that Classify calls finite.
Unpacked Unpack(Extended x) {
    Unpacked u = UnpackNormal(x);
    if (u.exponent == 0) {
        const int shift = std::countl_zero(u.significand);
        u.significand <<= shift;
        u.exponent = 1 - shift;
    }
    return u;
}

Extended Signed(bool negative, std::int32_t exponent, std::uint64_t significand) {
    return {significand, static_cast<std::uint16_t>((negative ? kSignBit : 0) | exponent)};
}

Extended Zero(bool negative) {
    return Signed(negative, 0, 0);
}

Extended Infinity(bool negative) {
    return Signed(negative, kMaxExponent, kIntegerBit);
}

Extended Quieted(Extended x) {
    return {x.significand | kQuietBit, x.signExponent};
}

// The NaN an operation returns when at least one operand is a NaN: the one NaN, or of two the one
// with the larger significand, always quiet. Comparing the raw significands also makes a quiet
// NaN win over a signalling one. NOTE: of two NaNs with equal significands the x87 returns the
// positive one, whatever the operand order.
Extended PropagateNaN(Extended a, Kind ka, Extended b, Kind kb) {
    if (ka != Kind::kNaN) {
        return Quieted(b);
    }
    if (kb != Kind::kNaN) {
        return Quieted(a);
    }
    if (a.significand == b.significand) {
        return Quieted(
            {a.significand, static_cast<std::uint16_t>(a.signExponent & b.signExponent)});
    }
    return Quieted(b.significand > a.significand ? b : a);
}

// Whether an operation's result is a NaN decided by its operands alone (an invalid encoding or a
// NaN among them); if so, that NaN goes to `result`.
bool NaNResult(Extended a, Kind ka, Extended b, Kind kb, Extended& result) {
    if (ka == Kind::kInvalid || kb == Kind::kInvalid) {
        result = kDefaultNaN;
        return true;
    }
    if (ka == Kind::kNaN || kb == Kind::kNaN) {
        result = PropagateNaN(a, ka, b, kb);
        return true;
    }
    return false;
}

// 1 when a value whose kept part ends in `kept` and whose rest below is `rest` (its top bit worth
// half a unit of the last kept bit) rounds up to nearest with ties to even: the rest is over
// half, or exactly half and the kept part is odd. Otherwise 0.
std::uint64_t RoundsUp(std::uint64_t kept, std::uint64_t rest) {
    return static_cast<std::uint64_t>(rest > kIntegerBit) |
           (static_cast<std::uint64_t>(rest == kIntegerBit) & kept & 1);
}

// Packs a result below the normal range: shifts high:low (as RoundPack takes them) right to the
// denormal position, then rounds there. A denormal that rounds up to 2^-16382 comes out normal.
Extended RoundPackDenormal(bool negative, std::int32_t exponent, std::uint64_t high,
                           std::uint64_t low) {
    const std::int32_t shift = 1 - exponent;
    if (shift < 64) {
        low = (high << (64 - shift)) | (low >> shift) | ((low << (64 - shift)) != 0);
        high >>= shift;
    } else if (shift == 64) {
        low = high | (low != 0);
        high = 0;
    } else {
        low = 1;  // below half the smallest denormal
        high = 0;
    }
    high += RoundsUp(high, low);
    return Signed(negative, (high & kIntegerBit) != 0 ? 1 : 0, high);
}

// Rounds high:low to 64 bits at biased exponent `exponent` and packs it. `high` has its top bit
// set; `low` holds the bits below it, with any further nonzero bits folded into its lowest bit.
Extended RoundPack(bool negative, std::int32_t exponent, std::uint64_t high, std::uint64_t low) {
    if (exponent < 1) [[unlikely]] {
        return RoundPackDenormal(negative, exponent, high, low);
    }
    const std::uint64_t up = RoundsUp(high, low);
    high += up;
    if (high < up) [[unlikely]] {
        high = kIntegerBit;  // carried out of the significand
        ++exponent;
    }
    if (exponent >= kMaxExponent) [[unlikely]] {
        return Infinity(negative);
    }
    return Signed(negative, exponent, high);
}

// The exact 128-bit product of two 64-bit values, from 32-bit halves.
void MultiplyWide(std::uint64_t a, std::uint64_t b, std::uint64_t& high, std::uint64_t& low) {
    const std::uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32;
    const std::uint64_t b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
    const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
    low = (middle << 32) | (p00 & 0xFFFFFFFFu);
    high = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
}

// floor(numerator * 2^64 / divisor) for numerator < divisor and a divisor with its top bit set,
// in two 32-bit quotient digits (long division, each digit estimated and corrected); the
// remainder goes to `remainder`.
std::uint64_t DivideWide(std::uint64_t numerator, std::uint64_t divisor, std::uint64_t& remainder) {
    constexpr std::uint64_t kDigit = 0x100000000u;
    const std::uint64_t d1 = divisor >> 32, d0 = divisor & 0xFFFFFFFFu;
    std::uint64_t q1 = numerator / d1;
    std::uint64_t r = numerator - q1 * d1;
    while (q1 >= kDigit || q1 * d0 > (r << 32)) {
        --q1;
        r += d1;
        if (r >= kDigit) {
            break;
        }
    }
    const std::uint64_t partial = (numerator << 32) - q1 * divisor;
    std::uint64_t q0 = partial / d1;
    r = partial - q0 * d1;
    while (q0 >= kDigit || q0 * d0 > (r << 32)) {
        --q0;
        r += d1;
        if (r >= kDigit) {
            break;
        }
    }
    remainder = (partial << 32) - q0 * divisor;
    return (q1 << 32) + q0;
}

// x + y for finite nonzero operands.
Extended AddFinite(Unpacked x, Unpacked y) {
    if (x.exponent < y.exponent || (x.exponent == y.exponent && x.significand < y.significand)) {
        const Unpacked larger = y;
        y = x;
        x = larger;
    }
    // The smaller operand aligned to the larger one's as 128 bits, lost bits folded into the
    // lowest.
    const std::int32_t distance = x.exponent - y.exponent;
    std::uint64_t high, low;
    if (distance == 0) {
        high = y.significand;
        low = 0;
    } else if (distance < 64) {
        high = y.significand >> distance;
        low = y.significand << (64 - distance);
    } else if (distance == 64) {
        high = 0;
        low = y.significand;
    } else if (distance < 128) {
        high = 0;
        low = (y.significand >> (distance - 64)) | ((y.significand << (128 - distance)) != 0);
    } else {
        high = 0;
        low = 1;
    }
    if (x.negative == y.negative) {
        high += x.significand;
        if (high < x.significand) {
            low = (low >> 1) | (high << 63) | (low & 1);
            high = (high >> 1) | kIntegerBit;
            ++x.exponent;
        }
        return RoundPack(x.negative, x.exponent, high, low);
    }
    const std::uint64_t borrow = low != 0;
    low = 0 - low;
    high = x.significand - high - borrow;
    if (high == 0) {
        if (low == 0) {
            return Zero(false);  // exact cancellation is +0 when rounding to nearest
        }
        // Only a power of two less a value one binade below with all 64 bits set, such as
        // 1 - (1 - 2^-64), leaves the high word empty but not the low one. The distance is 1
        // then, so the low word is exact and holds the whole result.
        high = low;
        low = 0;
        x.exponent -= 64;
    }
    // Bits are folded only at distances above 64, where at most one bit is lost to
    // cancellation, so the fold stays below the rounding position.
    const int shift = std::countl_zero(high);
    if (shift != 0) {
        high = (high << shift) | (low >> (64 - shift));
        low <<= shift;
        x.exponent -= shift;
    }
    return RoundPack(x.negative, x.exponent, high, low);
}

// x * y for finite nonzero operands.
Extended MulFinite(Unpacked x, Unpacked y) {
    const bool negative = x.negative != y.negative;
    std::uint64_t high, low;
    MultiplyWide(x.significand, y.significand, high, low);
    std::int32_t exponent = x.exponent + y.exponent - kBias + 1;
    if ((high & kIntegerBit) == 0) {
        high = (high << 1) | (low >> 63);
        low <<= 1;
        --exponent;
    }
    return RoundPack(negative, exponent, high, low);
}

// x / y for finite nonzero operands.
Extended DivFinite(Unpacked x, Unpacked y) {
    const bool negative = x.negative != y.negative;
    std::int32_t exponent = x.exponent - y.exponent + kBias;
    const std::uint64_t numerator = x.significand;
    std::uint64_t high, remainder;
    if (numerator >= y.significand) {
        // Quotient in [1, 2): its integer bit, then 64 fraction bits of which the last rounds.
        const std::uint64_t fraction =
            DivideWide(numerator - y.significand, y.significand, remainder);
        high = kIntegerBit | (fraction >> 1);
        const std::uint64_t low = (fraction << 63) | (remainder != 0);
        return RoundPack(negative, exponent, high, low);
    }
    // Quotient in (1/2, 1): 64 bits, then the round bit from comparing twice the remainder with
    // the divisor. They are never equal: a quotient of two 64-bit significands is never exactly
    // halfway between two 64-bit values, since (2q + 1) * divisor = numerator * 2^65 would need
    // a divisor divisible by 2^65.
    --exponent;
    high = DivideWide(numerator, y.significand, remainder);
    std::uint64_t low = 0;
    if (remainder != 0) {
        low = remainder > y.significand - remainder ? (kIntegerBit | 1) : 1;
    }
    return RoundPack(negative, exponent, high, low);
}

}  // namespace

Extended ExtendedFromFloat(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = (bits >> 31) != 0;
    const std::int32_t exponent = (bits >> 23) & 0xFF;
    const std::uint64_t fraction = bits & 0x7FFFFFu;
    if (exponent == 0xFF) {
        return fraction == 0
                   ? Infinity(negative)
                   : Signed(negative, kMaxExponent, kIntegerBit | kQuietBit | fraction << 40);
    }
    if (exponent == 0) {
        if (fraction == 0) {
            return Zero(negative);
        }
        // fraction * 2^-149, normalized.
        const int shift = std::countl_zero(fraction);
        return Signed(negative, kBias - 149 + 63 - shift, fraction << shift);
    }
    return Signed(negative, exponent - 127 + kBias, (kIntegerBit | fraction << 40));
}

Extended ExtendedAdd(Extended a, Extended b) {
    if (IsNormal(a) && IsNormal(b)) [[likely]] {
        return AddFinite(UnpackNormal(a), UnpackNormal(b));
    }
    const Kind ka = Classify(a), kb = Classify(b);
    Extended nan;
    if (NaNResult(a, ka, b, kb, nan)) {
        return nan;
    }
    if (ka == Kind::kInfinity || kb == Kind::kInfinity) {
        if (ka == Kind::kInfinity && kb == Kind::kInfinity && IsNegative(a) != IsNegative(b)) {
            return kDefaultNaN;
        }
        return ka == Kind::kInfinity ? a : b;
    }
    if (ka == Kind::kZero && kb == Kind::kZero) {
        return Zero(IsNegative(a) && IsNegative(b));  // round to nearest: -0 only from -0 + -0
    }
    if (ka == Kind::kZero || kb == Kind::kZero) {
        // The other operand, repacked: a pseudo-denormal comes out as the normal it equals.
        const Unpacked x = Unpack(ka == Kind::kZero ? b : a);
        return RoundPack(x.negative, x.exponent, x.significand, 0);
    }
    return AddFinite(Unpack(a), Unpack(b));
}

Extended ExtendedMul(Extended a, Extended b) {
    if (IsNormal(a) && IsNormal(b)) [[likely]] {
        return MulFinite(UnpackNormal(a), UnpackNormal(b));
    }
    const Kind ka = Classify(a), kb = Classify(b);
    Extended nan;
    if (NaNResult(a, ka, b, kb, nan)) {
        return nan;
    }
    const bool negative = IsNegative(a) != IsNegative(b);
    if (ka == Kind::kInfinity || kb == Kind::kInfinity) {
        if (ka == Kind::kZero || kb == Kind::kZero) {
            return kDefaultNaN;
        }
        return Infinity(negative);
    }
    if (ka == Kind::kZero || kb == Kind::kZero) {
        return Zero(negative);
    }
    return MulFinite(Unpack(a), Unpack(b));
}

Extended ExtendedDiv(Extended a, Extended b) {
    if (IsNormal(a) && IsNormal(b)) [[likely]] {
        return DivFinite(UnpackNormal(a), UnpackNormal(b));
    }
    const Kind ka = Classify(a), kb = Classify(b);
    Extended nan;
    if (NaNResult(a, ka, b, kb, nan)) {
        return nan;
    }
    const bool negative = IsNegative(a) != IsNegative(b);
    if (ka == Kind::kInfinity) {
        return kb == Kind::kInfinity ? kDefaultNaN : Infinity(negative);
    }
    if (kb == Kind::kInfinity) {
        return Zero(negative);
    }
    if (kb == Kind::kZero) {
        return ka == Kind::kZero ? kDefaultNaN : Infinity(negative);
    }
    if (ka == Kind::kZero) {
        return Zero(negative);
    }
    return DivFinite(Unpack(a), Unpack(b));
}

std::int64_t ExtendedToInt64(Extended a) {
    if (!IsNormal(a)) [[unlikely]] {
        // Zeros and denormals round to 0; infinities, NaNs and invalid encodings cannot convert.
        return (a.signExponent & kMaxExponent) == 0 ? 0
                                                    : static_cast<std::int64_t>(kIntegerIndefinite);
    }
    const Unpacked x = UnpackNormal(a);
    const std::int32_t power = x.exponent - kBias;  // the value is significand * 2^(power - 63)
    if (power >= 63) {
        return static_cast<std::int64_t>(kIntegerIndefinite);  // -2^63 itself has the same bits
    }
    if (power < -1) {
        return 0;
    }
    const std::int32_t shift = 63 - power;  // 1 to 64
    std::uint64_t magnitude = shift == 64 ? 0 : x.significand >> shift;
    const std::uint64_t fraction = x.significand << (64 - shift);
    magnitude += RoundsUp(magnitude, fraction);
    if (magnitude > 0x7FFFFFFFFFFFFFFFu) {
        return static_cast<std::int64_t>(kIntegerIndefinite);
    }
    return static_cast<std::int64_t>(x.negative ? 0 - magnitude : magnitude);
}
