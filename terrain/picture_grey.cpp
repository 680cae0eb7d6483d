// Decoded pictures made grey and fitted into 256x256 cells in integer arithmetic.
#include "terrain/picture_grey.h"

#include <algorithm>
#include <memory>

namespace {

// Luma weights in thousandths.
constexpr std::uint64_t kRedWeight = 299;
constexpr std::uint64_t kGreenWeight = 587;
constexpr std::uint64_t kBlueWeight = 114;
constexpr std::uint64_t kLumaScale = kRedWeight + kGreenWeight + kBlueWeight;

// A colour laid on black by its alpha, rounded to the nearest (c * a / 255 is never half way).
std::uint64_t OnBlack(std::uint8_t colour, std::uint8_t alpha) {
    return (static_cast<std::uint32_t>(colour) * alpha + 127) / 255;
}

// The luma of one pixel, in thousandths of a grey level.
std::uint64_t PixelLuma(const std::uint8_t* pixel) {
    const std::uint8_t alpha = pixel[3];
    return kRedWeight * OnBlack(pixel[0], alpha) + kGreenWeight * OnBlack(pixel[1], alpha) +
           kBlueWeight * OnBlack(pixel[2], alpha);
}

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

PictureSize CheckPictureSize(std::int64_t width, std::int64_t height) {
    if (width > kPictureMaxSide || height > kPictureMaxSide || width * height > kPictureMaxPixels) {
        return PictureSize::kTooLarge;
    }
    if (width < kPictureMinSide || height < kPictureMinSide) {
        return PictureSize::kTooSmall;
    }
    return PictureSize::kFits;
}

void MakePictureGrey(const std::uint8_t* rgba, int width, int height, std::uint8_t* grey) {
    // Sums of luma times shared area: at most 255,000 x 16,384 for a row's cell and 255,000 x 40
    // million for a cell, well within 64 bits.
    const auto sums = std::make_unique<std::uint64_t[]>(kMapCells);
    std::uint64_t rowSums[kMapSide];
    for (int y = 0; y < height; ++y) {
        std::fill(rowSums, rowSums + kMapSide, std::uint64_t{0});
        const std::uint8_t* row = rgba + static_cast<std::size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x) {
            const std::uint64_t luma = PixelLuma(row + 4 * static_cast<std::size_t>(x));
            ForEachCellOf(x, width, [&](int column, std::uint64_t shared) {
                rowSums[column] += luma * shared;
            });
        }
        ForEachCellOf(y, height, [&](int cellRow, std::uint64_t shared) {
            std::uint64_t* cells = sums.get() + cellRow * kMapSide;
            for (int column = 0; column < kMapSide; ++column) {
                cells[column] += rowSums[column] * shared;
            }
        });
    }
    // Every cell's box has the area width x height in these units.
    const std::uint64_t whole = kLumaScale * static_cast<std::uint64_t>(width) * height;
    for (int i = 0; i < kMapCells; ++i) {
        grey[i] = static_cast<std::uint8_t>((sums[i] + whole / 2) / whole);
    }
}
