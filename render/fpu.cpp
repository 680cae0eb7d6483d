#include "render/fpu.h"

#include <limits>

// The march is defined in the x87 80-bit format; a build whose long double is anything else
// would draw different pictures, so it is refused rather than allowed to drift.
#if !(defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__)))
#error "flyover needs GCC or Clang on x86 (x87 80-bit long double)"
#endif
static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the x87 80-bit extended format");

void SetExtendedPrecision() {
    // Precision control 11 (64-bit), rounding control 00 (nearest), all six exceptions masked.
    const unsigned short controlWord = 0x037F;
    __asm__ volatile("fldcw %0" : : "m"(controlWord));
}
