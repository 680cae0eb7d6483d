// libFuzzer target: one frame of the flight from a detail image, a camera state and an elapsedMs
// taken from the input. Checks what every frame must hold: each word is the sky word or the
// ground word of a value some heightmap cell holds, and every fast march this processor runs
// writes the same words and the same hit cells as the reference march, and the reference march in
// software extended arithmetic the same as the x87 one, NaNs and infinities included. Out-of-bounds
// access and undefined behaviour are left to the sanitizers the target is built with.
//
// Input: byte 0 picks the kind of camera state, bytes 1..16 are four little-endian 32-bit
// fields, the rest (up to 65,536 bytes) is the start of the detail image, zero beyond its end.
//   kind 0..239: a state the flight reaches: rowPos in [-2^24, 0], bobPhase in [0, 2^19],
//                columnPos 0, height set by the frame's own camera step; any elapsedMs. The
//                values lie anywhere in those ranges, on the flight's own path or not. With the
//                fourth field not 0 the flight is a steered one: that field gives the heading,
//                pitch and altitude anywhere in their ranges, and the camera stands anywhere
//                within the reach on both axes (the signs from bits 0 and 1 of the kind) before
//                one step at a speed from 0 to kMaxSpeed (the kind modulo 33).
//   kind 240..255: arbitrary singles (NaN and infinities included) for all three fields and for
//                the march's t; only the word check applies, and nothing may crash.
// With kinds 128..239 the rest of the input is the heightmap itself instead of the detail image:
// any map at all, so that the window maxima, and the runs of samples they let the fast marches
// pass over, are tested on maps no detail image makes (a lone peak, a wall at a block's edge).
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/frame.h"
#include "render/march.h"
#include "render/march_table.h"
#include "render/render_frame.h"
#include "render/steer.h"
#include "terrain/height_map.h"
#include "terrain/map.h"
#include "terrain/window_maxima.h"

namespace {

constexpr std::size_t kHeaderBytes = 17;
constexpr std::uint8_t kFirstRawMapKind = 128;
constexpr std::uint8_t kFirstArbitraryKind = 240;
constexpr std::uint32_t kRowLimitBits = 0x4B800000u;  // 2^24
constexpr std::uint32_t kBobLimitBits = 0x49000000u;  // 2^19

DetailImage detail;
HeightMap heightMap;
ViewRay rays[kFramePixels];
std::uint32_t frame[kFramePixels];
std::uint32_t reference[kFramePixels];
std::uint16_t hitCells[kFramePixels];
std::uint16_t referenceCells[kFramePixels];

// Field `index` (0..3) of the header, zero where the input is shorter.
std::uint32_t Field(const std::uint8_t* data, std::size_t size, int index) {
    std::uint32_t value = 0;
    for (int b = 0; b < 4; ++b) {
        const std::size_t at =
            1 + static_cast<std::size_t>(index) * 4 + static_cast<std::size_t>(b);
        if (at < size) {
            value |= static_cast<std::uint32_t>(data[at]) << (8 * b);
        }
    }
    return value;
}

// A single in [0, limit] from `bits`: its low bit picks a spread even over the bit patterns (so
// every magnitude is as likely as any other) or one even over the values (mostly large ones,
// like a long flight's); 2^31 / `divisor` is the limit.
float InRange(std::uint32_t bits, std::uint32_t limitBits, double divisor) {
    if ((bits & 1u) == 0) {
        return std::bit_cast<float>((bits >> 1) % (limitBits + 1));
    }
    return static_cast<float>(static_cast<double>(bits >> 1) / divisor);
}

// The steering that a steered input's fourth field gives: heading from bits 0..11, pitch from bits
// 12..21 and altitude from bits 22..31, each spread over its whole range, both ends included.
SteerState SteeringOf(std::uint32_t bits) {
    SteerState steer;
    steer.heading = static_cast<std::int32_t>(bits & 0xFFFu) - kAngleUnits / 2;
    steer.pitch = kMinPitch + static_cast<std::int32_t>((bits >> 12 & 0x3FFu) *
                                                        (kMaxPitch - kMinPitch) / 0x3FF);
    steer.altitude = kMinAltitude + static_cast<std::int32_t>(
                                        (bits >> 22) * (kMaxAltitude - kMinAltitude) / 0x3FF);
    return steer;
}

[[noreturn]] void Fail(const char* what, int word, std::uint32_t got, std::uint32_t expected) {
    std::fprintf(stderr, "flyover_fuzz: %s at word %d: 0x%08X (reference 0x%08X)\n", what, word,
                 got, expected);
    std::abort();
}

void CheckWords(const std::uint32_t* words, const bool (&held)[256]) {
    for (int i = 0; i < kFramePixels; ++i) {
        const std::uint32_t w = words[i];
        const std::uint32_t g = w & 0xFFu;
        if (w != kSkyWord && (w != GroundWord(g) || !held[g])) {
            Fail("neither sky nor a grey of the map", i, w, w);
        }
    }
}

void CheckSame(const std::uint32_t* words, const std::uint32_t* expected) {
    for (int i = 0; i < kFramePixels; ++i) {
        if (words[i] != expected[i]) {
            Fail("the program's march differs from the reference march", i, words[i], expected[i]);
        }
    }
}

void CheckSameCells(const std::uint16_t* cells, const std::uint16_t* expected) {
    for (int i = 0; i < kFramePixels; ++i) {
        if (cells[i] != expected[i]) {
            Fail("a fast march's hit cell differs from the reference march's", i, cells[i],
                 expected[i]);
        }
    }
}

// The table's fast marches that this processor runs, but for `selected`.
std::vector<MarchEntry> FastMarchesHere(MarchFn selected) {
    std::vector<MarchEntry> marches;
    for (const MarchEntry& entry : Marches()) {
        if (entry.kind == MarchKind::kFast && entry.runsHere() && entry.march != selected) {
            marches.push_back(entry);
        }
    }
    return marches;
}

// Every kSoftStride-th ray through the software reference march against `expected`, the words
// of the reference march: the whole frame would slow fuzzing tenfold.
constexpr int kSoftStride = 16;
void CheckSoft(const MarchOrigin& origin, const std::uint32_t* expected,
               const std::uint16_t* expectedCells) {
#ifdef FLYOVER_X86
    for (int k = 0; k < kFramePixels; k += kSoftStride) {
        const RayMarch ray = MarchRayReferenceSoft(rays[k], heightMap.cells, origin);
        const int pixel = PixelOfRay(k, kFramePixels);
        if (ray.word != expected[pixel]) {
            Fail("the software reference march differs from the x87 one", pixel, ray.word,
                 expected[pixel]);
        }
        if (ray.cell != expectedCells[pixel]) {
            Fail("the software reference march's hit cell differs from the x87 one's", pixel,
                 ray.cell, expectedCells[pixel]);
        }
    }
#else
    // Here the software reference march is the reference march.
    (void)origin;
    (void)expected;
    (void)expectedCells;
#endif
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t kind = size > 0 ? data[0] : 0;
    const bool reachable = kind < kFirstArbitraryKind;
    const std::uint32_t rowBits = Field(data, size, 0);
    const std::uint32_t bobBits = Field(data, size, 1);
    const auto elapsedMs = static_cast<std::int32_t>(Field(data, size, 2));
    const std::uint32_t extraBits = Field(data, size, 3);

    detail = DetailImage{};
    if (size > kHeaderBytes) {
        std::memcpy(
            detail.cells, data + kHeaderBytes,
            size - kHeaderBytes < sizeof detail.cells ? size - kHeaderBytes : sizeof detail.cells);
    }
    if (kind >= kFirstRawMapKind && reachable) {
        std::memcpy(heightMap.cells, detail.cells, sizeof heightMap.cells);
        FindWindowMaxima(heightMap);
    } else {
        SynthesizeHeightMap(heightMap, detail);
    }
    bool held[256] = {};
    for (std::uint8_t cell : heightMap.cells) {
        held[cell] = true;
    }

    RenderState state(rays, heightMap, SelectMarch());
    if (reachable) {
        state.camera.rowPos = -InRange(rowBits, kRowLimitBits, 128.0);
        state.camera.bobPhase = InRange(bobBits, kBobLimitBits, 4096.0);
    } else {
        state.camera.rowPos = std::bit_cast<float>(rowBits);
        state.camera.bobPhase = std::bit_cast<float>(bobBits);
        state.camera.columnPos = std::bit_cast<float>(extraBits);
    }

    const bool steered = reachable && extraBits != 0;
    if (steered) {
        const float column = InRange(rowBits * 2654435761u + bobBits, kRowLimitBits, 128.0);
        state.camera.columnPos = (kind & 1) != 0 ? -column : column;
        state.camera.rowPos = (kind & 2) != 0 ? state.camera.rowPos : -state.camera.rowPos;
        state.steer = SteeringOf(extraBits);
        Controls controls;
        controls.speed = static_cast<std::uint8_t>(kind % (kMaxSpeed + 1));
        RenderSteeredFrame(state, controls, elapsedMs, frame);
    } else {
        RenderFrame(state, elapsedMs, frame);
    }
    CheckWords(frame, held);
    MarchRaysReference(rays, kFramePixels, heightMap, OriginOf(state.camera), reference,
                       referenceCells);
    CheckSoft(OriginOf(state.camera), reference, referenceCells);
    if (reachable) {
        CheckSame(frame, reference);
        // The selected march's hit cells, and the fast marches SelectMarch leaves aside as well.
        state.march(rays, kFramePixels, heightMap, OriginOf(state.camera), frame, hitCells);
        CheckSame(frame, reference);
        CheckSameCells(hitCells, referenceCells);
        for (const MarchEntry& entry : FastMarchesHere(state.march)) {
            entry.march(rays, kFramePixels, heightMap, OriginOf(state.camera), frame, nullptr);
            CheckSame(frame, reference);
            entry.march(rays, kFramePixels, heightMap, OriginOf(state.camera), frame, hitCells);
            CheckSame(frame, reference);
            CheckSameCells(hitCells, referenceCells);
        }
        return 0;
    }
    CheckWords(reference, held);

    // The march itself from an arbitrary height as well, through every march.
    MarchOrigin origin = OriginOf(state.camera);
    origin.t = std::bit_cast<float>(extraBits ^ rowBits);
    state.march(rays, kFramePixels, heightMap, origin, frame, hitCells);
    CheckWords(frame, held);
    MarchRaysReference(rays, kFramePixels, heightMap, origin, reference, referenceCells);
    CheckWords(reference, held);
    CheckSoft(origin, reference, referenceCells);
    for (const MarchEntry& entry : FastMarchesHere(state.march)) {
        entry.march(rays, kFramePixels, heightMap, origin, frame, hitCells);
        CheckWords(frame, held);
    }
    return 0;
}
