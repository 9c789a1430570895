#include "platform/SystemClock.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemClock, TicksMoveForwardAcrossAShortSleep) {
    platform::SystemClock clock;
    const std::uint32_t before = clock.TickCountMs();
    clock.SleepMs(2);
    const std::uint32_t elapsed = clock.TickCountMs() - before;
    EXPECT_GE(elapsed, 2U);
    EXPECT_LT(elapsed, 60'000U);
}

TEST(SystemClock, LocalNowIsAPlausibleCalendarTime) {
    platform::SystemClock clock;
    const platform::LocalDateTime now = clock.LocalNow();
    EXPECT_GE(now.year, 2020);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
    EXPECT_GE(now.day, 1);
    EXPECT_LE(now.day, 31);
    EXPECT_LE(now.hour, 23);
    EXPECT_LE(now.minute, 59);
    EXPECT_LE(now.second, 60);
}

}  // namespace
