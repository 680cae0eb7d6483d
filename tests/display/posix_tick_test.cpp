// The POSIX backends' wait until a tick: to the exact millisecond boundary, across the tick's wrap,
// and not at all for a tick already reached.
#include "display/posix_tick.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "display/display.h"

namespace {

TEST(PosixTick, TimeUntilTickEndsOnTheMillisecondBoundary) {
    struct Case {
        timespec now;
        std::uint32_t tick;
        timespec expected;
    };
    // 5 s and 0.3 ms: tick 5000, 0.7 ms before 5001.
    constexpr timespec kNow{5, 300000};
    // 4,294,967.295 s: tick 2^32 - 1, the last before the wrap.
    constexpr timespec kBeforeWrap{4294967, 295000000};
    const Case kCases[] = {
        {kNow, 5000, {0, 0}},                              // reached
        {kNow, 4990, {0, 0}},                              // passed
        {kNow, 5001, {0, 700000}},                         // the rest of this millisecond
        {kNow, 5021, {0, 20700000}},                       // a frame's interval
        {kNow, 7000, {1, 999700000}},                      // more than a second
        {kNow, 5000 + 0x7FFFFFFFu, {2147483, 646700000}},  // the furthest ahead
        {kNow, 5000 + 0x80000000u, {0, 0}},                // that far is behind
        {kBeforeWrap, 20, {0, 21000000}},                  // across the wrap
        {kBeforeWrap, 0xFFFFFFF0u, {0, 0}},                // behind, before the wrap
    };
    for (const Case& c : kCases) {
        const timespec left = TimeUntilTick(c.tick, c.now);
        EXPECT_EQ(left.tv_sec, c.expected.tv_sec) << c.tick;
        EXPECT_EQ(left.tv_nsec, c.expected.tv_nsec) << c.tick;
    }
}

TEST(PosixTick, PollUntilTickReachesItsTickOrEndsOnAReadyDescriptor) {
    const std::uint32_t start = ReadTick();
    PollUntilTick(start + 30, nullptr, 0);
    EXPECT_GE(static_cast<std::int32_t>(ReadTick() - start), 30);
    // A readable pipe ends a wait of a minute (the ctest timeout would end it otherwise); one
    // below 0 is skipped.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(write(ends[1], "x", 1), 1);
    pollfd watched[2] = {{-1, POLLIN, 0}, {ends[0], POLLIN, 0}};
    PollUntilTick(ReadTick() + 60000, watched, 2);
    EXPECT_NE(watched[1].revents & POLLIN, 0);
    close(ends[0]);
    close(ends[1]);
}

}  // namespace
