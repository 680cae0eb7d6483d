/*
 * Picks the AVX2 march where the processor runs it, else SSE2.
 */
#include "render/march_select.h"

#include "render/march_fast.h"

MarchFn SelectMarch() {
    return CpuHasAvx2() ? MarchRaysFastAvx2 : MarchRaysFastSse2;
}
