// The shipped terrain made in memory, as flyover-detail writes it with its defaults.
#include "terrain/shipped_detail.h"

#include "terrain/detail_fit.h"
#include "terrain/detail_noise.h"

void MakeShippedDetail(DetailImage& image) {
    // The noise's and range's defaults are flyover-detail's, so this is the file it writes with
    // none given.
    MakeDetailImage(DetailNoise{}, HeightRange{}, image);
}
