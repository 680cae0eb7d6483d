// The heightmap's synthesis: the fixed deposit walk, then the detail image merged in.
#include "terrain/height_map.h"

#include "terrain/window_maxima.h"

#include <cstring>

namespace {

constexpr int kWalkSteps = 100000;
constexpr std::uint32_t kWalkMultiplier = 147;
constexpr std::int32_t kWalkDivisor = 16;
constexpr std::int32_t kWalkIncrement = 1147;
constexpr std::uint32_t kWalkStride = 254;
constexpr std::uint8_t kCeiling = 224;

}  // namespace

std::int32_t NextWalkValue(std::int32_t walkValue) {
    // The product wraps modulo 2^32 (done unsigned: signed overflow is undefined in C++), and
    // the division truncates toward zero, which the walk depends on for negative values.
    walkValue = static_cast<std::int32_t>(static_cast<std::uint32_t>(walkValue) * kWalkMultiplier);
    return walkValue / kWalkDivisor + kWalkIncrement;
}

void SynthesizeHeightMap(HeightMap& map, const DetailImage& detail) {
    std::memset(map.cells, 0, sizeof map.cells);

    std::int32_t walkValue = 0;
    std::uint32_t walkPos = 0;
    for (int step = 0; step < kWalkSteps; ++step) {
        walkValue = NextWalkValue(walkValue);
        walkPos = (walkPos + (static_cast<std::uint32_t>(walkValue) & 3u) + kWalkStride) &
                  (kMapCells - 1);
        if (map.cells[walkPos] < kCeiling) {
            map.cells[walkPos] = static_cast<std::uint8_t>(map.cells[walkPos] + kWalkDeposit);
        }
    }

    for (int i = 0; i < kMapCells; ++i) {
        const auto detailByte = detail.cells[(i + kDetailOffset) & (kMapCells - 1)];
        map.cells[i] |= static_cast<std::uint8_t>(detailByte - 1);
    }
    FindWindowMaxima(map);
}
