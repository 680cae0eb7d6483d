// The soft extended operations on millions of seeded random operands: against the x87 where it
// is present, and everywhere against the digest of the results recorded from it.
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

using BinaryOp = Extended (*)(Extended, Extended);

// Runs the soft operations and folds each result into a digest, so that a target without the
// x87 can check the whole seeded stream against the digest recorded on one. Where the x87 is
// present each result is also compared with it, and the first few differences are reported.
class Comparer {
public:
    Comparer() {
        if (kHaveX87) {
            SetExtendedPrecision();
        }
    }
    Extended Binary(const char* op, BinaryOp soft, BinaryOp x87, Extended a, Extended b) {
        const Extended result = soft(a, b);
        Fold(result.significand, result.signExponent);
        if (kHaveX87) {
            Check(result == x87(a, b), [&] {
                return testing::PrintToString(a) + " " + op + " " + testing::PrintToString(b) +
                       ": soft " + testing::PrintToString(result) + ", x87 " +
                       testing::PrintToString(x87(a, b));
            });
        }
        return result;
    }
    Extended Widen(float value) {
        const Extended result = ExtendedFromFloat(value);
        Fold(result.significand, result.signExponent);
        if (kHaveX87) {
            Check(result == X87FromFloat(value),
                  [&] { return "widen " + std::to_string(std::bit_cast<std::uint32_t>(value)); });
        }
        return result;
    }
    std::int64_t Round(Extended a) {
        const std::int64_t result = ExtendedToInt64(a);
        Fold(static_cast<std::uint64_t>(result));
        if (kHaveX87) {
            Check(result == X87ToInt64(a), [&] {
                return "rint " + testing::PrintToString(a) + ": soft " + std::to_string(result) +
                       ", x87 " + std::to_string(X87ToInt64(a));
            });
        }
        return result;
    }
    void AllOps(Extended a, Extended b) {
        Binary("+", ExtendedAdd, X87Add, a, b);
        Binary("*", ExtendedMul, X87Mul, a, b);
        Binary("/", ExtendedDiv, X87Div, a, b);
        Round(a);
    }
    // Reports how many results were compared and checks the digest.
    void Finish(std::uint64_t recordedDigest) {
        std::printf("%lld results%s, digest 0x%016llX\n", results_,
                    kHaveX87 ? ", each compared with the x87" : "",
                    static_cast<unsigned long long>(digest_));
        testing::Test::RecordProperty("results", std::to_string(results_));
        EXPECT_EQ(digest_, recordedDigest);
    }

private:
    // Folds one result, as two words, into the digest (FNV-1a over whole words).
    void Fold(std::uint64_t low, std::uint64_t high = 0) {
        ++results_;
        digest_ = (digest_ ^ low) * 0x100000001B3u;
        digest_ = (digest_ ^ high) * 0x100000001B3u;
    }
    template <typename Describe>
    void Check(bool same, Describe describe) {
        if (!same && ++failures_ <= 10) {
            ADD_FAILURE() << describe();
        }
    }

    std::uint64_t digest_ = 0xCBF29CE484222325u;
    long long results_ = 0;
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
            case 0: {
                // A few bits set; one draw per statement keeps the stream the same everywhere.
                std::uint64_t bits = std::uint64_t{1} << Below(64);
                bits |= std::uint64_t{1} << Below(64);
                return bits | Below(2) << Below(64);
            }
            case 1:  // a run of ones, then zeros or random bits
                return ~std::uint64_t{0} << Below(64) >> Below(64);
            default:
                return random_();
        }
    }

    std::mt19937_64 random_;
};

TEST(ExtendedRandom, MatchesTheX87OnOperandsOfEveryClass) {
    OperandSource source(20261223);
    Comparer compare;
    for (int i = 0; i < 1200000; ++i) {
        const Extended a = source.Any();
        compare.AllOps(a, source.Any());
        compare.AllOps(a, source.Near(a.signExponent & 0x7FFF));
    }
    const float specials[] = {0.0f, -0.0f, 1.0f, std::bit_cast<float>(0x00000001u),
                              std::bit_cast<float>(0x7F800001u)};
    std::mt19937 bits(7);
    for (int i = 0; i < 400000; ++i) {
        compare.Widen(i < 5 ? specials[i]
                            : std::bit_cast<float>(static_cast<std::uint32_t>(bits())));
    }
    compare.Finish(0x7045292FCB4252C7u);
}

// Sums that cancel deeply: operands of opposite sign, mostly, in the same binade or one or two
// apart, with significands near all ones or near a power of two, at every exponent, so that the
// difference keeps only a few bits or none. Below the normal range the smaller operand is a
// denormal or a pseudo-denormal.
TEST(ExtendedRandom, MatchesTheX87OnDeepCancellation) {
    std::mt19937_64 random(16445);
    // A small count: 0 often, otherwise up to 24 bits, mostly far fewer.
    const auto small = [&random]() -> std::uint64_t {
        const std::uint64_t draw = random();
        return draw % 4 == 0 ? 0 : draw >> (40 + draw % 24);
    };
    // A significand with its top bit set, near all ones or near 2^63.
    const auto significand = [&random, &small]() -> std::uint64_t {
        const bool ones = random() % 2 == 0;
        const std::uint64_t offset = small();
        return ones ? ~offset : 0x8000000000000000u | offset;
    };
    Comparer compare;
    for (int i = 0; i < 1000000; ++i) {
        const std::uint32_t exponent = static_cast<std::uint32_t>(1 + random() % 0x7FFE);
        const std::uint32_t distance = static_cast<std::uint32_t>(random() % 3);
        const std::uint64_t signs = random();
        const std::uint64_t larger = significand();
        std::uint64_t smaller = significand();
        std::uint32_t below = exponent - distance;
        if (exponent <= distance) {
            if ((signs & 8) != 0) {
                smaller &= 0x7FFFFFFFFFFFFFFFu;  // a denormal; else a pseudo-denormal
            }
            below = 0;
        }
        // Opposite signs three times in four; the larger operand first or second.
        const std::uint32_t sign = (signs & 1) != 0 ? 0x8000u : 0u;
        const std::uint32_t otherSign = (signs & 6) == 0 ? sign : sign ^ 0x8000u;
        const Extended a = {larger, static_cast<std::uint16_t>(sign | exponent)};
        const Extended b = {smaller, static_cast<std::uint16_t>(otherSign | below)};
        if ((signs & 16) != 0) {
            compare.Binary("+", ExtendedAdd, X87Add, a, b);
        } else {
            compare.Binary("+", ExtendedAdd, X87Add, b, a);
        }
    }
    compare.Finish(0x4DF82AEAB1507BCAu);
}

// A float uniformly from lo to hi, from a 24-bit random fraction.
float Between(std::mt19937& random, float lo, float hi) {
    const float fraction = static_cast<float>(random() >> 8) * (1.0f / 16777216.0f);
    return lo + (hi - lo) * fraction;
}

// One map coordinate of a march: the step from a view-ray division, the start from the product
// with t plus the camera position, then 33 samples, each rounded to an integer and stepped.
void CompareCoordinate(Comparer& compare, float along, Extended z, Extended t, float pos) {
    const Extended step = compare.Binary("/", ExtendedDiv, X87Div, compare.Widen(along), z);
    const Extended offset = compare.Binary("*", ExtendedMul, X87Mul, t, step);
    Extended coordinate = compare.Binary("+", ExtendedAdd, X87Add, offset, compare.Widen(pos));
    for (int sample = 0; sample < 33; ++sample) {
        compare.Round(coordinate);
        coordinate = compare.Binary("+", ExtendedAdd, X87Add, coordinate, step);
    }
}

TEST(ExtendedRandom, MatchesTheX87OnMarchChains) {
    std::mt19937 random(4480);
    Comparer compare;
    for (int ray = 0; ray < 80000; ++ray) {
        // A view ray, the height above level 256 in steps of 8, and a map position up to 2^25.
        const float x = Between(random, -12.1f, 12.1f);
        const float y = Between(random, -12.1f, 12.1f);
        const Extended z = compare.Widen(Between(random, -96.7f, -0.5f));
        const Extended t = compare.Widen(std::round(Between(random, 16.0f, 528.0f) * 8) / 8);
        const float span = std::ldexp(1.0f, static_cast<int>(random() % 26));
        CompareCoordinate(compare, x, z, t, Between(random, -span, span));
        CompareCoordinate(compare, y, z, t, Between(random, -span, span));
    }
    compare.Finish(0xC415D18DEDBBD69Cu);
}

}  // namespace
