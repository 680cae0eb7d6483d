// Pictures summed into the 256x256 cells' boxes, each pixel weighted by the area it shares.
#include "terrain/picture_boxes.h"

#include <algorithm>
#include <cstddef>

#include "terrain/map.h"

namespace {

constexpr int kMaxChannels = 3;

// Along one axis of `size` pixels, each pixel spans kMapSide units and each of the kMapSide cells
// spans `size` units; calls add(cell, units shared) for every cell that pixel `index` overlaps.
template <typename Add>
void ForEachCellOf(int index, int size, Add add) {
    const std::int64_t begin = static_cast<std::int64_t>(index) * kMapSide;
    const std::int64_t end = begin + kMapSide;
    for (auto cell = static_cast<int>(begin / size); cell < kMapSide; ++cell) {
        const std::int64_t cellBegin = static_cast<std::int64_t>(cell) * size;
        if (cellBegin >= end) {
            break;
        }
        const std::int64_t shared = std::min(end, cellBegin + size) - std::max(begin, cellBegin);
        add(cell, static_cast<std::uint64_t>(shared));
    }
}

}  // namespace

void SumPictureBoxes(const std::uint8_t* rgba, int width, int height, int channels,
                     PixelValues values, std::uint64_t* sums) {
    const std::size_t rowValues = static_cast<std::size_t>(kMapSide) * channels;
    std::fill(sums, sums + static_cast<std::size_t>(kMapCells) * channels, std::uint64_t{0});
    std::uint64_t rowSums[kMapSide * kMaxChannels];
    for (int y = 0; y < height; ++y) {
        std::fill(rowSums, rowSums + rowValues, std::uint64_t{0});
        const std::uint8_t* row = rgba + static_cast<std::size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x) {
            std::uint64_t pixel[kMaxChannels];
            values(row + 4 * static_cast<std::size_t>(x), pixel);
            ForEachCellOf(x, width, [&](int column, std::uint64_t shared) {
                for (int c = 0; c < channels; ++c) {
                    rowSums[column * channels + c] += pixel[c] * shared;
                }
            });
        }
        ForEachCellOf(y, height, [&](int cellRow, std::uint64_t shared) {
            std::uint64_t* cells = sums + cellRow * rowValues;
            for (std::size_t i = 0; i < rowValues; ++i) {
                cells[i] += rowSums[i] * shared;
            }
        });
    }
}
