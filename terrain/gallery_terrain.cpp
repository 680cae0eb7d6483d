// The gallery's recipes: heights from seeded noise (terrain/detail_noise.h), shaped cell by cell
// in integers, then fitted.
#include "terrain/gallery_terrain.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "terrain/detail_fit.h"
#include "terrain/detail_noise.h"

namespace {

using Heights = std::vector<std::uint8_t>;

// Noise of `seed` and `octaves` over the whole range 0..255.
Heights Noise(std::uint32_t seed, int octaves) {
    Heights heights(kMapCells);
    MakeNoiseHeights(DetailNoise{seed, octaves}, HeightRange{0, 255}, heights.data());
    return heights;
}

// The triangle wave of `phase` with period 2 * half: 0 up to half and back down.
int Triangle(int phase, int half) {
    const int p = phase % (2 * half);
    return p < half ? p : 2 * half - p;
}

// Fits the heights height(i) gives for every cell i, each clamped to 0..255.
template <typename Height>
void FitCells(Height height, DetailImage& image) {
    Heights heights(kMapCells);
    for (int i = 0; i < kMapCells; ++i) {
        heights[i] = static_cast<std::uint8_t>(std::clamp(height(i), 0, 255));
    }
    FitDetailImage(heights.data(), image);
}

}  // namespace

void MakeIslandsDetail(DetailImage& image) {
    const Heights noise = Noise(21, 6);
    FitCells(
        [&](int i) {
            // Below 120 the sea, nearly flat at 96 to 103, which the walk's deposits up to 96
            // reach as well; above it the land climbs from the shore at 128 to 255.
            const int h = noise[i];
            return h < 120 ? 96 + h / 16 : 128 + (h - 120) * 127 / 135;
        },
        image);
}

void MakeMountainsDetail(DetailImage& image) {
    const Heights noise = Noise(7, 7);
    FitCells(
        [&](int i) {
            // Folded about the middle, the fold a ridge; squared, the valleys widen and the peaks
            // sharpen.
            const int ridge = 255 - 2 * std::abs(noise[i] - 128);
            return 40 + ridge * ridge / 255 * 215 / 255;
        },
        image);
}

void MakeDunesDetail(DetailImage& image) {
    const Heights swell = Noise(33, 3);
    const Heights wobble = Noise(34, 4);
    FitCells(
        [&](int i) {
            // Ridges 32 cells apart running across the diagonal, bent by the wobble; across the
            // map's edges the phase steps by 256 or 128, whole periods, so the ridges meet there.
            const int phase = i % kMapSide + i / kMapSide / 2 + wobble[i] / 4;
            return 40 + swell[i] / 3 + 5 * Triangle(phase, 16);
        },
        image);
}

void MakeCanyonsDetail(DetailImage& image) {
    const Heights course = Noise(52, 4);
    const Heights rock = Noise(53, 6);
    FitCells(
        [&](int i) {
            // The gorges follow the course noise's middle contour, steep walls down to a floor.
            const int distance = std::abs(course[i] - 128);
            return distance < 20 ? 60 + distance * distance / 3 + rock[i] / 16 : 196 + rock[i] / 5;
        },
        image);
}

void MakeMesasDetail(DetailImage& image) {
    const Heights noise = Noise(64, 5);
    FitCells(
        [&](int i) {
            // Five flat steps 40 high, 64 to 224, with a short slope at each edge.
            const int step = std::min(noise[i] / 51, 4);
            const int within = noise[i] - step * 51;
            return 64 + step * 40 + std::max(0, within - 43) * 5;
        },
        image);
}

void MakeGlacierDetail(DetailImage& image) {
    const Heights sheet = Noise(75, 3);
    const Heights cracks = Noise(76, 6);
    FitCells(
        [&](int i) {
            // A crevasse where the fine noise crosses its middle, narrow and deep.
            const bool crevasse = std::abs(cracks[i] - 128) < 4;
            return 150 + sheet[i] * 100 / 255 - (crevasse ? 70 : 0);
        },
        image);
}
