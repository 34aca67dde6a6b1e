/*
 * Checks both clocks: the real tick count advances by at least a sleep's length, while the fake
 * clock moves only through Sleep or Advance, and its 32-bit count wraps past zero.
 */
#include "platform/Clock.h"
#include "platform/testing/FakeClock.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(ClockTest, RealClockAdvancesAtLeastBySleep) {
    uint32_t t0 = TickCount();
    SleepMs(15);
    uint32_t t1 = Clock::Real().Milliseconds();
    // Differences of wrapping tick counts are taken unsigned.
    EXPECT_GE(static_cast<uint32_t>(t1 - t0), 15u);
    EXPECT_LT(static_cast<uint32_t>(t1 - t0), 60000u);
    SleepMs(0);  // only yields
}

TEST(ClockTest, FakeClockMovesOnlyWhenToldAndWraps) {
    // This starts 16 ms below 2^32, so 10 ms of Sleep plus 16 of Advance ends at 10 after the
    // wrap.
    FakeClock clock(0xFFFFFFF0u);
    Clock& c = clock;
    uint32_t start = c.Milliseconds();
    c.Sleep(10);
    clock.Advance(16);
    EXPECT_EQ(c.Milliseconds(), 10u);  // wrapped past 2^32
    EXPECT_EQ(static_cast<uint32_t>(c.Milliseconds() - start), 26u);
}
