// The soft extended operations against the x87 on millions of seeded random operands.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "render/extended.h"
#include "render/fpu.h"
#include "tests/extended/x87_reference.h"

namespace {

// Counts comparisons and reports the first few differences in full.
class Comparer {
public:
    void Value(const char* op, Extended a, Extended b, Extended soft, Extended x87) {
        ++compared_;
        if (!(soft == x87) && ++failures_ <= 10) {
            ADD_FAILURE() << op << " " << testing::PrintToString(a) << " "
                          << testing::PrintToString(b) << ": soft " << testing::PrintToString(soft)
                          << ", x87 " << testing::PrintToString(x87);
        }
    }
    void Integer(Extended a, std::int64_t soft, std::int64_t x87) {
        ++compared_;
        if (soft != x87 && ++failures_ <= 10) {
            ADD_FAILURE() << "rint " << testing::PrintToString(a) << ": soft " << soft << ", x87 "
                          << x87;
        }
    }
    void AllOps(Extended a, Extended b) {
        Value("+", a, b, ExtendedAdd(a, b), X87Add(a, b));
        Value("*", a, b, ExtendedMul(a, b), X87Mul(a, b));
        Value("/", a, b, ExtendedDiv(a, b), X87Div(a, b));
        Integer(a, ExtendedToInt64(a), X87ToInt64(a));
    }
    long long compared() const { return compared_; }

private:
    long long compared_ = 0;
    int failures_ = 0;
};

// Random operands over every encoding class the operations take, weighted towards the places
// where rounding and classification go wrong: extreme exponents, nearby exponents (carries and
// cancellation), sparse and dense significands (exact ties), denormals, NaNs, infinities and the
// encodings the x87 rejects.
class OperandSource {
public:
    explicit OperandSource(std::uint64_t seed) : random_(seed) {}

    Extended Any() { return Near(static_cast<std::int32_t>(Below(0x8000))); }

    // An operand whose exponent is usually close to `exponent`.
    Extended Near(std::int32_t exponent) {
        const std::uint64_t sign = Below(2) << 15;
        switch (Below(16)) {
            case 0:
                return {Significand() & ~kTop, static_cast<std::uint16_t>(sign)};  // denormal, zero
            case 1:
                return {Significand() | kTop, static_cast<std::uint16_t>(sign)};  // pseudo-denormal
            case 2:
                // Infinity, NaN; the default NaN's significand often, so that two NaNs tie.
                return {Below(4) == 0   ? kTop
                        : Below(2) == 0 ? 0xC000000000000000u
                                        : Significand() | kTop,
                        static_cast<std::uint16_t>(sign | 0x7FFF)};
            case 3:
                return {Significand() & ~kTop,
                        static_cast<std::uint16_t>(sign | Below(0x8000))};  // unsupported
            case 4:
                exponent =
                    static_cast<std::int32_t>(Below(2) == 0 ? 1 + Below(140) : 0x7FFE - Below(140));
                break;
            default:
                exponent += static_cast<std::int32_t>(Below(140)) - 70;
                break;
        }
        exponent = exponent < 1 ? 1 : exponent > 0x7FFE ? 0x7FFE : exponent;
        return {Significand() | kTop, static_cast<std::uint16_t>(sign | exponent)};
    }

private:
    static constexpr std::uint64_t kTop = 0x8000000000000000u;

    std::uint64_t Below(std::uint64_t n) { return random_() % n; }

    std::uint64_t Significand() {
        switch (Below(4)) {
            case 0:  // a few bits set
                return (std::uint64_t{1} << Below(64)) | (std::uint64_t{1} << Below(64)) |
                       (Below(2) << Below(64));
            case 1:  // a run of ones, then zeros or random bits
                return ~std::uint64_t{0} << Below(64) >> Below(64);
            default:
                return random_();
        }
    }

    std::mt19937_64 random_;
};

TEST(ExtendedRandom, MatchesTheX87OnOperandsOfEveryClass) {
    if (!kHaveX87) {
        GTEST_SKIP() << "long double is not the x87 format here";
    }
    SetExtendedPrecision();
    OperandSource source(20261223);
    Comparer compare;
    for (int i = 0; i < 600000; ++i) {
        const Extended a = source.Any();
        compare.AllOps(a, source.Any());
        compare.AllOps(a, source.Near(a.signExponent & 0x7FFF));
    }
    const float specials[] = {0.0f, -0.0f, 1.0f, std::bit_cast<float>(0x00000001u),
                              std::bit_cast<float>(0x7F800001u)};
    std::mt19937 bits(7);
    for (int i = 0; i < 400000; ++i) {
        const float f =
            i < 5 ? specials[i] : std::bit_cast<float>(static_cast<std::uint32_t>(bits()));
        compare.Value("widen", {}, {}, ExtendedFromFloat(f), X87FromFloat(f));
    }
    RecordProperty("compared", std::to_string(compare.compared()));
    std::printf("compared %lld results\n", compare.compared());
}

// A float uniformly from lo to hi, from a 24-bit random fraction.
float Between(std::mt19937& random, float lo, float hi) {
    const float fraction = static_cast<float>(random() >> 8) * (1.0f / 16777216.0f);
    return lo + (hi - lo) * fraction;
}

// One map coordinate of a march: the step from a view-ray division, the start from the product
// with t plus the camera position, then 33 samples, each rounded to an integer and stepped.
void CompareCoordinate(Comparer& compare, Extended along, Extended z, Extended t, Extended pos) {
    const Extended step = ExtendedDiv(along, z);
    compare.Value("/", along, z, step, X87Div(along, z));
    const Extended offset = ExtendedMul(t, step);
    compare.Value("*", t, step, offset, X87Mul(t, step));
    Extended coordinate = ExtendedAdd(offset, pos);
    compare.Value("+", offset, pos, coordinate, X87Add(offset, pos));
    for (int sample = 0; sample < 33; ++sample) {
        compare.Integer(coordinate, ExtendedToInt64(coordinate), X87ToInt64(coordinate));
        const Extended next = ExtendedAdd(coordinate, step);
        compare.Value("+", coordinate, step, next, X87Add(coordinate, step));
        coordinate = next;
    }
}

TEST(ExtendedRandom, MatchesTheX87OnMarchChains) {
    if (!kHaveX87) {
        GTEST_SKIP() << "long double is not the x87 format here";
    }
    SetExtendedPrecision();
    std::mt19937 random(4480);
    Comparer compare;
    for (int ray = 0; ray < 40000; ++ray) {
        // A view ray, the height above level 256 in steps of 8, and a map position up to 2^25.
        const Extended x = ExtendedFromFloat(Between(random, -12.1f, 12.1f));
        const Extended y = ExtendedFromFloat(Between(random, -12.1f, 12.1f));
        const Extended z = ExtendedFromFloat(Between(random, -96.7f, -0.5f));
        const Extended t = ExtendedFromFloat(std::round(Between(random, 16.0f, 528.0f) * 8) / 8);
        const float span = std::ldexp(1.0f, static_cast<int>(random() % 26));
        CompareCoordinate(compare, x, z, t, ExtendedFromFloat(Between(random, -span, span)));
        CompareCoordinate(compare, y, z, t, ExtendedFromFloat(Between(random, -span, span)));
    }
    RecordProperty("compared", std::to_string(compare.compared()));
    std::printf("compared %lld results\n", compare.compared());
}

}  // namespace
