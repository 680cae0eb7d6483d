// The table of this build's marches, and the choice of the fast one.
//
// A fast march steps rays several at a time in 32-bit fixed point, with the runs of samples that
// the heightmap's window maxima prove cannot hit passed over unread. Each leaves to the reference
// march the rays that come near a rounding boundary, those outside the fixed-point range and a
// tail shorter than one group, so that its words are the reference's. Each is one file whose
// group the loop of render/march_fast_loop.h drives; the set-up is the same double arithmetic in
// all of them.
#include "render/march_table.h"

#include <type_traits>

using MarchSignature = std::remove_pointer_t<MarchFn>;

// Each fast march file's entry point: the reference march's words, its row's lanes at a time.
MarchSignature MarchRaysFastPortable;
#ifdef FLYOVER_X86
MarchSignature MarchRaysFastSse2;
MarchSignature MarchRaysFastAvx2;
// Whether this processor and operating system run AVX2 code.
bool CpuHasAvx2();
#endif

namespace {

bool Everywhere() {
    return true;
}

// NOTE: every x86 build assumes SSE2 (the 32-bit one computes in it), so that march runs on all.
constexpr MarchEntry kMarches[] = {
#ifdef FLYOVER_X86
    {"x87", "the reference march on the x87 unit", MarchKind::kReference, MarchRaysReferenceX87, 1,
     Everywhere},
#endif
    {"soft", "the reference march in software extended arithmetic", MarchKind::kReference,
     MarchRaysReferenceSoft, 1, Everywhere},
    {"portable", "the fast march in plain C++", MarchKind::kFast, MarchRaysFastPortable, 1,
     Everywhere},
#ifdef FLYOVER_X86
    {"sse2", "the fast march in SSE2", MarchKind::kFast, MarchRaysFastSse2, 4, Everywhere},
    {"avx2", "the fast march in AVX2", MarchKind::kFast, MarchRaysFastAvx2, 8, CpuHasAvx2},
#endif
};

}  // namespace

std::span<const MarchEntry> Marches() {
    return kMarches;
}

const MarchEntry* FindMarch(std::string_view name) {
    for (const MarchEntry& entry : kMarches) {
        if (name == entry.name) {
            return &entry;
        }
    }
    return nullptr;
}

MarchFn SelectMarch() {
    const MarchEntry* widest = nullptr;
    for (const MarchEntry& entry : kMarches) {
        if (entry.kind == MarchKind::kFast && entry.runsHere() &&
            (widest == nullptr || entry.lanes > widest->lanes)) {
            widest = &entry;
        }
    }
    return widest->march;
}
