#include "terrain/shipped_detail.h"

#include "terrain/detail_fit.h"
#include "terrain/detail_noise.h"

void MakeShippedDetail(DetailImage& image) {
    // DetailNoise's defaults are flyover-detail's, so this is the file it writes with none given.
    MakeDetailImage(DetailNoise{}, image);
}
