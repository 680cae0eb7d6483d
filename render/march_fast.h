// The fast exact march: rays stepped several at a time in 32-bit fixed point, and every ray that
// comes near a rounding boundary marched again by the reference march, so the words are the same.
// Each returns the rays it left to the reference march: those near a rounding boundary, those
// outside the fixed-point range, and a tail shorter than one group.
#pragma once

#include <cstdint>

#include "render/march.h"

#ifdef FLYOVER_X86
// Same words as the reference march, eight rays at a time; runs only where CpuHasAvx2() is true.
std::int32_t MarchRaysFastAvx2(const ViewRay* rays, std::int32_t count, const std::uint8_t* cells,
                               MarchOrigin origin, std::uint32_t* framebuffer);

// Same words as the reference march, four rays at a time; needs only SSE2.
std::int32_t MarchRaysFastSse2(const ViewRay* rays, std::int32_t count, const std::uint8_t* cells,
                               MarchOrigin origin, std::uint32_t* framebuffer);

// Whether this processor and operating system run AVX2 code.
bool CpuHasAvx2();
#endif

// Same words as the reference march, one ray at a time in plain C++; runs on every processor.
std::int32_t MarchRaysFastPortable(const ViewRay* rays, std::int32_t count,
                                   const std::uint8_t* cells, MarchOrigin origin,
                                   std::uint32_t* framebuffer);

// The fastest march this processor runs: AVX2, then SSE2, then the portable one.
MarchFn SelectMarch();
