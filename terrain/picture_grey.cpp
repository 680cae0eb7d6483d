// Decoded pictures made grey and fitted into 256x256 cells in integer arithmetic.
#include "terrain/picture_grey.h"

#include <memory>

#include "terrain/picture_boxes.h"

namespace {

// Luma weights in thousandths.
constexpr std::uint64_t kRedWeight = 299;
constexpr std::uint64_t kGreenWeight = 587;
constexpr std::uint64_t kBlueWeight = 114;
constexpr std::uint64_t kLumaScale = kRedWeight + kGreenWeight + kBlueWeight;

// The luma of one pixel, in thousandths of a grey level.
void PixelLuma(const std::uint8_t* pixel, std::uint64_t* luma) {
    const std::uint8_t alpha = pixel[3];
    luma[0] = kRedWeight * OnBlack(pixel[0], alpha) + kGreenWeight * OnBlack(pixel[1], alpha) +
              kBlueWeight * OnBlack(pixel[2], alpha);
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
    const auto sums = std::make_unique<std::uint64_t[]>(kMapCells);
    SumPictureBoxes(rgba, width, height, 1, PixelLuma, sums.get());
    // Every cell's box has the area width x height in these units.
    const std::uint64_t whole = kLumaScale * static_cast<std::uint64_t>(width) * height;
    for (int i = 0; i < kMapCells; ++i) {
        grey[i] = static_cast<std::uint8_t>((sums[i] + whole / 2) / whole);
    }
}
