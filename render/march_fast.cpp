// Choosing the fast march for the processor the program runs on.
#include "render/march_fast.h"

MarchFn SelectMarch() {
#ifdef FLYOVER_X86
    // Every x86 build assumes SSE2 (the 32-bit one computes in it), so it never falls further.
    return CpuHasAvx2() ? MarchRaysFastAvx2 : MarchRaysFastSse2;
#else
    return MarchRaysFastPortable;
#endif
}
