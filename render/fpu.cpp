// The x87 unit's setting for the reference march.
#include "render/fpu.h"

#ifdef FLYOVER_X86
#include <limits>

// The reference march is defined in the x87 80-bit format; on x86 it runs in long double, which
// must be that format.
static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the x87 80-bit extended format");

void SetExtendedPrecision() {
    // Precision control 11 (64-bit), rounding control 00 (nearest), all six exceptions masked.
    const unsigned short controlWord = 0x037F;
    __asm__ volatile("fldcw %0" : : "m"(controlWord));
}
#else
// NOTE: without an x87 unit there is nothing to set: the reference march computes the extended
// format in software, and float and double follow IEEE round-to-nearest as they stand.
void SetExtendedPrecision() {}
#endif
