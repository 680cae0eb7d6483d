// The heightfield ray march: one pixel word per view ray, and on request the cell each ray hit.
//
// Contents: the words (kSkyWord, GroundWord) and which rays are marched (IsGroundRay); where a
// ray's word goes (PixelOfRay); the cell a ray hit (HitCellOf); a march's origin and report
// (MarchOrigin, MarchStats); the forms of a march (MarchFn, and MarchRayFn for one ray, with
// WriteRay and MarchEachRay); the reference marches, on the x87 and in software, and this build's
// (MarchRaysReference, MarchRayReference).
#pragma once

#include <cstdint>

#include "render/view_rays.h"
#include "terrain/map.h"

inline constexpr std::uint32_t kSkyWord = 0x007755DDu;
inline constexpr std::uint32_t kGroundBase = 0x77000000u;
inline constexpr std::uint32_t kGreyStep = 0x00010101u;

// Whether a ray is marched: the low byte of its zRounded, read as a signed byte, is negative.
// Every other ray is sky.
inline bool IsGroundRay(const ViewRay& ray) {
    return static_cast<std::int8_t>(ray.zRounded) < 0;
}

// The word of a ground ray that hit a cell of value `g`: a grey of that value.
constexpr std::uint32_t GroundWord(std::uint32_t g) {
    return kGroundBase + g * kGreyStep;
}

// Where the word of ray k of `count` goes: the framebuffer holds the table mirrored, so entry k
// is word count - 1 - k (and a group of rays lands mirrored within itself).
constexpr std::int32_t PixelOfRay(std::int32_t k, std::int32_t count) {
    return count - 1 - k;
}

// The map index of the cell at `row` and `column`, each taken mod 256: the cell a march reads
// there, and a ground ray's hit cell when it ends there.
constexpr std::uint16_t HitCellOf(std::int64_t row, std::int64_t column) {
    return static_cast<std::uint16_t>(((row & 0xFF) << 8) | (column & 0xFF));
}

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
// framebuffer[PixelOfRay(k, count)] and, unless `hitCells` is null, its hit cell (the reference
// march's HitCellOf at the sample where it stopped; 0 for sky) to hitCells[PixelOfRay(k, count)].
// Needs SetExtendedPrecision() in force.
using MarchFn = MarchStats (*)(const ViewRay* rays, std::int32_t count, const HeightMap& map,
                               MarchOrigin origin, std::uint32_t* framebuffer,
                               std::uint16_t* hitCells);

// One ray under a reference march: its pixel word, the samples it read and the map index of the
// cell it hit (both 0 for sky).
struct RayMarch {
    std::uint32_t word;
    std::int32_t samples;
    std::uint16_t cell;
};

// One ray of a reference march.
using MarchRayFn = RayMarch (*)(const ViewRay& ray, const std::uint8_t* cells, MarchOrigin origin);

// Writes one ray's word to framebuffer[pixel] and, unless `hitCells` is null, its hit cell to
// hitCells[pixel].
inline void WriteRay(const RayMarch& ray, std::int32_t pixel, std::uint32_t* framebuffer,
                     std::uint16_t* hitCells) {
    framebuffer[pixel] = ray.word;
    if (hitCells != nullptr) {
        hitCells[pixel] = ray.cell;
    }
}

// Marches rays[first..count) one by one with `march` and writes each word, and unless `hitCells`
// is null each hit cell, to its pixel of the `count` rays' frame; returns the samples they read.
inline std::int64_t MarchEachRay(MarchRayFn march, const ViewRay* rays, std::int32_t first,
                                 std::int32_t count, const std::uint8_t* cells, MarchOrigin origin,
                                 std::uint32_t* framebuffer, std::uint16_t* hitCells) {
    std::int64_t samples = 0;
    for (std::int32_t k = first; k < count; ++k) {
        const RayMarch ray = march(rays[k], cells, origin);
        WriteRay(ray, PixelOfRay(k, count), framebuffer, hitCells);
        samples += ray.samples;
    }
    return samples;
}

#ifdef FLYOVER_X86
// The reference march in the x87 unit's 80-bit extended precision, one sample at a time.
MarchStats MarchRaysReferenceX87(const ViewRay* rays, std::int32_t count, const HeightMap& map,
                                 MarchOrigin origin, std::uint32_t* framebuffer,
                                 std::uint16_t* hitCells);

// One ray under the x87 reference march.
RayMarch MarchRayReferenceX87(const ViewRay& ray, const std::uint8_t* cells, MarchOrigin origin);
#endif

// The reference march with the 80-bit extended format computed in software: the same steps and
// the same words on every processor.
MarchStats MarchRaysReferenceSoft(const ViewRay* rays, std::int32_t count, const HeightMap& map,
                                  MarchOrigin origin, std::uint32_t* framebuffer,
                                  std::uint16_t* hitCells);

// One ray under the software reference march.
RayMarch MarchRayReferenceSoft(const ViewRay& ray, const std::uint8_t* cells, MarchOrigin origin);

// The reference march of this build, held as exact: the x87 one where the x87 exists, the
// software one elsewhere. Chosen when compiling; both write the same words.
#ifdef FLYOVER_X86
inline constexpr MarchFn MarchRaysReference = MarchRaysReferenceX87;
inline constexpr MarchRayFn MarchRayReference = MarchRayReferenceX87;
#else
inline constexpr MarchFn MarchRaysReference = MarchRaysReferenceSoft;
inline constexpr MarchRayFn MarchRayReference = MarchRayReferenceSoft;
#endif
