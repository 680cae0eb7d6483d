// Choosing the march the program uses.
#pragma once

#include "render/march.h"

// The fastest march this processor runs; every choice writes the same words.
MarchFn SelectMarch();
