// The heights aimed at: octaves of integer gradient noise stretched to a range, or a picture's.
#include "terrain/detail_noise.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kOne = 1 << 16;  // 1.0 in the 16-bit fixed point of positions and weights
constexpr int kCoarsestCell = 64;

// Sixteen unit directions, 22.5 degrees apart, in 1/256 units.
constexpr int kGradients[16][2] = {{256, 0},  {237, 98},   {181, 181},   {98, 237},
                                   {0, 256},  {-98, 237},  {-181, 181},  {-237, 98},
                                   {-256, 0}, {-237, -98}, {-181, -181}, {-98, -237},
                                   {0, -256}, {98, -237},  {181, -181},  {237, -98}};

// A 32-bit integer hash with good avalanche.
std::uint32_t Mix(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

// The smootherstep 6t^5 - 15t^4 + 10t^3 of t in 0..kOne, in the same fixed point.
std::int64_t Fade(std::int64_t t) {
    std::int64_t f = 6 * t - 15 * kOne;
    f = (t * f >> 16) + 10 * kOne;
    f = t * f >> 16;
    f = t * f >> 16;
    return t * f >> 16;
}

std::int64_t Lerp(std::int64_t a, std::int64_t b, std::int64_t weight) {
    return a + ((b - a) * weight >> 16);
}

// The dot product of lattice point (lx, ly)'s gradient with the offset (dx, dy) from it.
std::int64_t Corner(std::uint32_t octaveKey, int lx, int ly, std::int64_t dx, std::int64_t dy) {
    const std::uint32_t h = Mix(octaveKey ^ static_cast<std::uint32_t>(lx | ly << 8));
    const int* g = kGradients[h >> 28];
    return g[0] * dx + g[1] * dy;
}

// Gradient noise of one octave at the centre of map cell (row, column), with lattice cells
// `cell` map cells wide that repeat every 256 map cells.
std::int64_t OctaveAt(std::uint32_t octaveKey, int cell, int row, int column) {
    const int lattice = kMapSide / cell;
    const int lx = column / cell;
    const int ly = row / cell;
    const int nx = (lx + 1) % lattice;
    const int ny = (ly + 1) % lattice;
    const std::int64_t fx = std::int64_t{2 * (column % cell) + 1} * (kOne / 2) / cell;
    const std::int64_t fy = std::int64_t{2 * (row % cell) + 1} * (kOne / 2) / cell;
    const std::int64_t wx = Fade(fx);
    const std::int64_t top =
        Lerp(Corner(octaveKey, lx, ly, fx, fy), Corner(octaveKey, nx, ly, fx - kOne, fy), wx);
    const std::int64_t bottom = Lerp(Corner(octaveKey, lx, ny, fx, fy - kOne),
                                     Corner(octaveKey, nx, ny, fx - kOne, fy - kOne), wx);
    return Lerp(top, bottom, Fade(fy));
}

}  // namespace

void MakeNoiseHeights(const DetailNoise& noise, HeightRange range, std::uint8_t* heights) {
    std::vector<std::int64_t> sums(kMapCells);
    const std::uint32_t seedKey = Mix(noise.seed);
    for (int octave = 0; octave < noise.octaves; ++octave) {
        const std::uint32_t octaveKey = Mix(seedKey ^ static_cast<std::uint32_t>(octave));
        const int cell = kCoarsestCell >> octave;
        for (int i = 0; i < kMapCells; ++i) {
            sums[i] += OctaveAt(octaveKey, cell, i / kMapSide, i % kMapSide) >> octave;
        }
    }
    const auto [lowest, highest] = std::minmax_element(sums.begin(), sums.end());
    const std::int64_t spread = *highest - *lowest;
    const std::int64_t span = range.high - range.low;
    for (int i = 0; i < kMapCells; ++i) {
        // Rounded to nearest: (2 * x * span + spread) / (2 * spread).
        const std::int64_t scaled =
            spread == 0 ? 0 : (2 * (sums[i] - *lowest) * span + spread) / (2 * spread);
        heights[i] = static_cast<std::uint8_t>(range.low + scaled);
    }
}

void ScalePicture(const std::uint8_t* picture, HeightRange range, std::uint8_t* heights) {
    for (int i = 0; i < kMapCells; ++i) {
        // Rounded to nearest: (2 * value * span + 255) / 510.
        heights[i] = static_cast<std::uint8_t>(
            range.low + (2 * picture[i] * (range.high - range.low) + 255) / 510);
    }
}
