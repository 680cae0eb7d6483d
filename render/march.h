// The heightfield ray march: one pixel word per view ray.
#pragma once

#include <cstdint>

#include "render/view_rays.h"
#include "terrain/map.h"

inline constexpr std::uint32_t kSkyWord = 0x007755DDu;
inline constexpr std::uint32_t kGroundBase = 0x77000000u;
inline constexpr std::uint32_t kGreyStep = 0x00010101u;

// Where a march begins: the camera's map position and its height above level 256 in steps of 8.
struct MarchOrigin {
    float t;
    float columnPos;
    float rowPos;
};

// What a march did, returned to its caller. The counts are a fast march's, over the rays it
// marched itself (all 0 from the reference march): samples passed over unread, one per ray and
// sample, and window maxima looked up, one per look-up (made once for a block of eight rays).
struct MarchStats {
    std::int32_t remarched = 0;  // rays left to the reference march
    std::int64_t skipped = 0;
    std::int64_t windowTests = 0;
};

// Marches rays[0..count) through the heightmap `map` and writes the word of entry k to
// framebuffer[count - 1 - k]. Needs SetExtendedPrecision() in force.
using MarchFn = MarchStats (*)(const ViewRay* rays, std::int32_t count, const HeightMap& map,
                               MarchOrigin origin, std::uint32_t* framebuffer);

// The pixel word of one ray.
using MarchRayFn = std::uint32_t (*)(const ViewRay& ray, const std::uint8_t* cells,
                                     MarchOrigin origin);

#ifdef FLYOVER_X86
// The reference march: every ray stepped in the x87 unit's 80-bit extended precision, one sample
// at a time.
MarchStats MarchRaysReference(const ViewRay* rays, std::int32_t count, const HeightMap& map,
                              MarchOrigin origin, std::uint32_t* framebuffer);

// The pixel word of one ray under the reference march.
std::uint32_t MarchRayReference(const ViewRay& ray, const std::uint8_t* cells, MarchOrigin origin);
#endif

// The reference march with the 80-bit extended format computed in software: the same steps and
// the same words on every processor.
MarchStats MarchRaysReferenceSoft(const ViewRay* rays, std::int32_t count, const HeightMap& map,
                                  MarchOrigin origin, std::uint32_t* framebuffer);

// The pixel word of one ray under the software reference march.
std::uint32_t MarchRayReferenceSoft(const ViewRay& ray, const std::uint8_t* cells,
                                    MarchOrigin origin);

// The reference march this build holds as exact: the x87 one where the x87 exists, the software
// one elsewhere. Chosen when compiling; both write the same words.
#ifdef FLYOVER_X86
inline constexpr MarchFn MarchRaysTargetReference = MarchRaysReference;
inline constexpr MarchRayFn MarchRayTargetReference = MarchRayReference;
#else
inline constexpr MarchFn MarchRaysTargetReference = MarchRaysReferenceSoft;
inline constexpr MarchRayFn MarchRayTargetReference = MarchRayReferenceSoft;
#endif
