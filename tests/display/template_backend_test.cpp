// The backend to copy for a new platform keeps the contract where there is no display: it says so
// and ends the run, and its clock and sleep are usable as they stand.
#include <gtest/gtest.h>

#include <string>

#include "display/display.h"

namespace {

TEST(TemplateBackend, WithoutADisplaySaysSoInOneLineAndAsksToEnd) {
#ifdef __EMSCRIPTEN__
    // NOTE: the WebAssembly runtime's standard error is not the descriptor that gtest redirects.
    EXPECT_FALSE(OpenDisplay(0, 0, 256, 256));
#else
    testing::internal::CaptureStderr();
    EXPECT_FALSE(OpenDisplay(0, 0, 256, 256));
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
#endif
    const std::uint32_t framebuffer[1] = {0};
    PresentFrame(framebuffer);
    EXPECT_TRUE(QuitRequested());
    EXPECT_EQ(SteerKeysDown(), 0u);
}

TEST(TemplateBackend, SleepReachesItsTickAndPassedTicksDoNotSleep) {
    const std::uint32_t start = ReadTick();
    SleepUntilTick(start + 30);
    const std::uint32_t woke = ReadTick();
    EXPECT_GE(static_cast<std::int32_t>(woke - start), 30);
    // A tick behind, also one 2^31 - 1 behind, is not waited for (the ctest timeout would end it).
    SleepUntilTick(woke - 1);
    SleepUntilTick(woke + 0x80000001u);
    EXPECT_GE(static_cast<std::int32_t>(ReadTick() - woke), 0);
}

}  // namespace
