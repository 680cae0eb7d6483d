// The fast exact march: rays stepped several at a time in 32-bit fixed point, with the runs of
// samples that the heightmap's window maxima prove cannot hit passed over unread. Each leaves to
// the reference march the rays that come near a rounding boundary, those outside the fixed-point
// range and a tail shorter than one group, so that the words are the reference's.
#pragma once

#include <cstdint>

#include "render/march.h"

#ifdef FLYOVER_X86
// Same words as the reference march, eight rays at a time; runs only where CpuHasAvx2() is true.
MarchStats MarchRaysFastAvx2(const ViewRay* rays, std::int32_t count, const HeightMap& map,
                             MarchOrigin origin, std::uint32_t* framebuffer);

// Same words as the reference march, four rays at a time; needs only SSE2.
MarchStats MarchRaysFastSse2(const ViewRay* rays, std::int32_t count, const HeightMap& map,
                             MarchOrigin origin, std::uint32_t* framebuffer);

// Whether this processor and operating system run AVX2 code.
bool CpuHasAvx2();
#endif

// Same words as the reference march, one ray at a time in plain C++; runs on every processor.
MarchStats MarchRaysFastPortable(const ViewRay* rays, std::int32_t count, const HeightMap& map,
                                 MarchOrigin origin, std::uint32_t* framebuffer);

// The fastest march this processor runs: AVX2, then SSE2, then the portable one.
MarchFn SelectMarch();
