// The loop every fast march runs: chunks of groups set up, passed over where they cannot hit,
// marched, and the rays left over marched again by the reference march.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>

#include "render/march.h"
#include "render/march_fast_fixed.h"
#include "render/march_fast_skip.h"

inline constexpr int kChunkGroups = 32;  // groups set up ahead of their march
// A chunk in this many looks for samples to pass over even when the one before did not pay: odd,
// so that over the frame these chunks fall at every place across its rows.
inline constexpr int kProbeChunks = 33;

// Writes the reference march's words, and unless `hitCells` is null its hit cells, for the rays
// rays[k + j] whose bit j is set in `lanes`; returns how many there were.
inline std::int32_t RemarchLanes(unsigned lanes, const ViewRay* rays, std::int32_t k,
                                 std::int32_t count, const std::uint8_t* cells, MarchOrigin origin,
                                 std::uint32_t* framebuffer, std::uint16_t* hitCells) {
    std::int32_t redos = 0;
    for (; lanes != 0; lanes &= lanes - 1, ++redos) {
        const int j = LowestLane(lanes);
        WriteRay(MarchRayReference(rays[k + j], cells, origin), PixelOfRay(k + j, count),
                 framebuffer, hitCells);
    }
    return redos;
}

// Writes the reference march's words, and unless `hitCells` is null its hit cells, for
// rays[k..count), the rays left over after the last whole group; returns how many there were.
inline std::int32_t MarchRestReference(const ViewRay* rays, std::int32_t k, std::int32_t count,
                                       const std::uint8_t* cells, MarchOrigin origin,
                                       std::uint32_t* framebuffer, std::uint16_t* hitCells) {
    MarchEachRay(MarchRayReference, rays, k, count, cells, origin, framebuffer, hitCells);
    return count - k;
}

// The shape of a group of Group::kLanes rays, the unit a fast march steps side by side:
//   Start: one group ready to march;
//   kLanes: its rays, 1 to 8 (a lane is a bit of an unsigned, and a skip block holds eight);
//   kSkipPays: the samples a block of rays must pass over, on average, to pay for looking;
//   SetUp(rays, groups, origin, maxima, starts, marched): sets up rays[0 .. groups * kLanes),
//     clears marched[i] when every ray of group i is sky and, unless `maxima` is null, moves
//     each marched group past the samples it cannot hit (Start::skipped of them); returns what
//     it passed over;
//   MarchGroup<kCells>(start, cells, out, outCells): writes the word of the group's ray j to
//     out[PixelOfRay(j, kLanes)], the group mirrored as the frame is, and when kCells its hit
//     cell to outCells[PixelOfRay(j, kLanes)] (0 for sky; outCells is null otherwise); returns
//     the lanes whose words and cells must come from the reference march, one bit per ray.
template <class Group>
concept MarchGroupShape = Group::kLanes >= 1 && Group::kLanes <= 8 && Group::kSkipPays >= 0 &&
                          requires(const ViewRay* rays, int groups, MarchOrigin origin,
                                   const WindowMaxima* maxima, typename Group::Start* starts,
                                   bool* marched, const std::uint8_t* cells, std::uint32_t* out,
                                   std::uint16_t* outCells) {
    { Group::SetUp(rays, groups, origin, maxima, starts, marched) } -> std::same_as<ChunkSkips>;
    { Group::template MarchGroup<false>(*starts, cells, out, outCells) } -> std::same_as<unsigned>;
    { Group::template MarchGroup<true>(*starts, cells, out, outCells) } -> std::same_as<unsigned>;
    { starts->skipped } -> std::convertible_to<std::int32_t>;
};

// The loop every fast march runs: a chunk of groups is set up first and then marched, so that the
// set-up of one group (divisions, conversions) overlaps with that of the next instead of
// delaying every march. Compiled twice: with the hit cells (kCells) and without, where the
// groups' march is the same code as if there were none.
template <MarchGroupShape Group, bool kCells>
MarchStats MarchChunksOf(const ViewRay* rays, std::int32_t count, const HeightMap& map,
                         MarchOrigin origin, std::uint32_t* framebuffer, std::uint16_t* hitCells) {
    const std::uint8_t* cells = map.cells;
    MarchStats stats;
    if (!OriginInFixedRange(origin)) {
        stats.remarched = MarchRestReference(rays, 0, count, cells, origin, framebuffer, hitCells);
        return stats;
    }
    constexpr int kLanes = Group::kLanes;
    typename Group::Start starts[kChunkGroups];
    bool marched[kChunkGroups];
    bool skip = true;
    std::int32_t k = 0;
    for (int chunk = 0; k + kLanes <= count; ++chunk) {
        const int groups = std::min<std::int32_t>(kChunkGroups, (count - k) / kLanes);
        // Looking for samples to pass over costs about as much as Group::kSkipPays of them, so it
        // is done only while the chunk before passed over more than that a block, and in every
        // kProbeChunks-th chunk, to notice when it starts to pay again. Either way the words are
        // the same.
        skip = skip || chunk % kProbeChunks == 0;
        const ChunkSkips found =
            Group::SetUp(rays + k, groups, origin, skip ? &map.maxima : nullptr, starts, marched);
        stats.skipped += found.samples;
        stats.windowTests += found.tests;
        skip = skip && found.skips > std::int64_t{Group::kSkipPays} * found.blocks;
        for (int i = 0; i < groups; ++i, k += kLanes) {
            // The group's pixels run from its last ray's up to its first's.
            const std::int32_t pixel = PixelOfRay(k + kLanes - 1, count);
            std::uint32_t* out = framebuffer + pixel;
            std::uint16_t* outCells = kCells ? hitCells + pixel : nullptr;
            if (!marched[i]) {
                std::fill_n(out, kLanes, kSkyWord);
                if constexpr (kCells) {
                    std::fill_n(outCells, kLanes, std::uint16_t{0});
                }
                continue;
            }
            const unsigned lanes =
                Group::template MarchGroup<kCells>(starts[i], cells, out, outCells);
            stats.remarched +=
                RemarchLanes(lanes, rays, k, count, cells, origin, framebuffer, hitCells);
        }
    }
    stats.remarched += MarchRestReference(rays, k, count, cells, origin, framebuffer, hitCells);
    return stats;
}

// A fast march's MarchFn over groups of the shape `Group`.
template <MarchGroupShape Group>
MarchStats MarchInChunks(const ViewRay* rays, std::int32_t count, const HeightMap& map,
                         MarchOrigin origin, std::uint32_t* framebuffer, std::uint16_t* hitCells) {
    return hitCells == nullptr
               ? MarchChunksOf<Group, false>(rays, count, map, origin, framebuffer, nullptr)
               : MarchChunksOf<Group, true>(rays, count, map, origin, framebuffer, hitCells);
}
