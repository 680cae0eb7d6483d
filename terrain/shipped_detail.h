// The shipped terrain: the detail image that comes with the programs as "pic.raw", built in for
// wherever no detail file is at hand.
#pragma once

#include "terrain/map.h"

// Fills `image` with the bytes of the shipped "pic.raw", which flyover-detail writes with its
// default options: the default noise's heights, fitted.
void MakeShippedDetail(DetailImage& image);
