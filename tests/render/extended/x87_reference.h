// The x87's own results for the soft extended operations, where long double is the x87 format.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <ostream>

#include "render/extended.h"

inline constexpr bool kHaveX87 = std::numeric_limits<long double>::digits == 64;

inline bool operator==(Extended a, Extended b) {
    return a.significand == b.significand && a.signExponent == b.signExponent;
}

// Prints a value as its sign-exponent and significand words, e.g. 3FFF:8000000000000000.
inline void PrintTo(Extended x, std::ostream* out) {
    char text[24];
    std::snprintf(text, sizeof text, "%04X:%016llX", static_cast<unsigned>(x.signExponent),
                  static_cast<unsigned long long>(x.significand));
    *out << text;
}

// The operations below are meaningful only when kHaveX87; they go through volatile values so
// that the compiler folds nothing and the x87 itself computes each result under the control
// word that SetExtendedPrecision() sets.
inline long double ToX87(Extended x) {
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &x.significand, 8);
    std::memcpy(bytes + 8, &x.signExponent, 2);
    long double value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

inline Extended FromX87(long double value) {
    unsigned char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    Extended x;
    std::memcpy(&x.significand, bytes, 8);
    std::memcpy(&x.signExponent, bytes + 8, 2);
    return x;
}

inline Extended X87FromFloat(float value) {
    volatile float f = value;
    volatile long double wide = f;
    return FromX87(wide);
}

inline Extended X87Add(Extended a, Extended b) {
    volatile long double x = ToX87(a), y = ToX87(b);
    volatile long double r = x + y;
    return FromX87(r);
}

inline Extended X87Mul(Extended a, Extended b) {
    volatile long double x = ToX87(a), y = ToX87(b);
    volatile long double r = x * y;
    return FromX87(r);
}

inline Extended X87Div(Extended a, Extended b) {
    volatile long double x = ToX87(a), y = ToX87(b);
    volatile long double r = x / y;
    return FromX87(r);
}

inline std::int64_t X87ToInt64(Extended a) {
    volatile long double x = ToX87(a);
    return llrintl(x);
}
