// After start-up the program allocates nothing: every allocation of this executable is counted
// (the global operator new is replaced below) across many frames of the whole program on the
// headless display, which is told not to keep copies of the presented frames.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "app/flyover.h"
#include "display/headless.h"
#include "tests/e2e/reliability/flight_checks.h"
#include "tests/support/scratch_dir.h"

namespace {

std::size_t allocations = 0;

void* CountedAllocation(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

// Over-aligned blocks come from malloc as well (the 32-bit Windows runtime has no aligned_alloc):
// the block's own address is kept just below the aligned one.
void* CountedAlignedAllocation(std::size_t size, std::align_val_t alignment) {
    ++allocations;
    const auto align = static_cast<std::size_t>(alignment);
    void* block = std::malloc(size + align + sizeof(void*));
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block) + sizeof(void*);
    auto* aligned = reinterpret_cast<void**>((start + align - 1) / align * align);
    aligned[-1] = block;
    return aligned;
}

void FreeAligned(void* p) {
    if (p != nullptr) {
        std::free(static_cast<void**>(p)[-1]);
    }
}

}  // namespace

void* operator new(std::size_t size) {
    return CountedAllocation(size);
}
void* operator new[](std::size_t size) {
    return CountedAllocation(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return CountedAlignedAllocation(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return CountedAlignedAllocation(size, alignment);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    FreeAligned(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    FreeAligned(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    FreeAligned(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    FreeAligned(p);
}

namespace {

constexpr std::uint32_t kFrames = 300;

std::size_t atStartTick = 0;
std::size_t atEscape = 0;

// A clock 21 ms on per read, so every pass is a frame; the first read is the start tick.
std::uint32_t FrameClock() {
    if (Headless().tickCalls == 1) {
        atStartTick = allocations;
    }
    return Headless().tickCalls * 21u;
}

bool AfterAllFrames() {
    if (Headless().presentCalls < kFrames) {
        return false;
    }
    atEscape = allocations;
    return true;
}

TEST(SteadyState, NoAllocationFromTheStartTickToEscape) {
    for (bool detailFile : {false, true}) {
        ScratchDir dir(detailFile ? "steady-detail" : "steady-missing");
        if (detailFile) {
            WriteDetailFile(TexturedDetail());
        }
        ResetHeadless();
        Headless().recordFrames = false;
        Headless().tick = FrameClock;
        Headless().escape = AfterAllFrames;
        const std::size_t before = allocations;
        ASSERT_EQ(RunFlyover(), 0);
        ASSERT_EQ(Headless().presentCalls, kFrames);
        ASSERT_TRUE(Headless().presented.empty());
        // Start-up allocates the three frame buffers at least, so the counting is in force.
        EXPECT_GE(atStartTick - before, 3u);
        EXPECT_EQ(atEscape - atStartTick, 0u) << "allocations during " << kFrames << " frames";
    }
}

}  // namespace
