#include "platform/sim/VirtualTime.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

namespace {

using sim::TimerDelivery;
using sim::TimerRequest;
using sim::VirtualTime;

// Collects deliveries as (id, time) and runs an optional per-id action inside the handler.
class VirtualTimeTest : public ::testing::Test {
protected:
    VirtualTimeTest() {
        time_.SetHandler([this](unsigned id) {
            fired_.push_back({id, time_.NowMs()});
            const auto action = actions_.find(id);
            if (action != actions_.end()) {
                action->second();
            }
        });
    }

    VirtualTime time_;
    std::vector<TimerDelivery> fired_;
    std::map<unsigned, std::function<void()>> actions_;
};

TEST_F(VirtualTimeTest, PeriodicTimerFiresEveryPeriodUntilKilled) {
    time_.Arm(104, 500);
    EXPECT_TRUE(time_.IsArmed(104));
    EXPECT_TRUE(time_.AdvanceBy(499));
    EXPECT_TRUE(fired_.empty());
    EXPECT_TRUE(time_.AdvanceBy(1001));
    EXPECT_EQ(fired_, (std::vector<TimerDelivery>{{104, 500}, {104, 1000}, {104, 1500}}));
    EXPECT_EQ(time_.NowMs(), 1500U);

    time_.Kill(104);
    EXPECT_FALSE(time_.IsArmed(104));
    EXPECT_TRUE(time_.AdvanceBy(5000));
    EXPECT_EQ(fired_.size(), 3U);
    time_.Kill(104);  // killing a dead timer does nothing
    EXPECT_FALSE(time_.IsArmed(104));
}

TEST_F(VirtualTimeTest, KillOnEntryAndReArmOnExitAddsTheHandlersOwnTime) {
    // A monitor tick that spends 120 ms reading: the next one comes 500 ms after it ended.
    actions_[104] = [this] {
        time_.Kill(104);
        time_.SleepMs(120);
        time_.Arm(104, 500);
    };
    time_.Arm(104, 500);
    EXPECT_TRUE(time_.AdvanceBy(2000));
    EXPECT_EQ(fired_, (std::vector<TimerDelivery>{{104, 500}, {104, 1120}, {104, 1740}}));
    EXPECT_EQ(time_.NowMs(), 2000U);
    EXPECT_EQ(time_.DueAt(104), 2360U);
}

TEST_F(VirtualTimeTest, ReArmingRestartsThePeriod) {
    time_.Arm(105, 500);
    EXPECT_TRUE(time_.AdvanceBy(300));
    time_.Arm(105, 500);
    EXPECT_TRUE(time_.AdvanceBy(499));
    EXPECT_TRUE(fired_.empty());
    EXPECT_TRUE(time_.AdvanceBy(1));
    EXPECT_EQ(fired_, (std::vector<TimerDelivery>{{105, 800}}));

    time_.Arm(105, 20);  // a new period applies from now
    EXPECT_EQ(time_.PeriodOf(105), 20U);
    EXPECT_EQ(time_.DueAt(105), 820U);
}

TEST_F(VirtualTimeTest, DeliversInTimeOrderAndTiesInArmingOrder) {
    time_.Arm(7, 100);
    time_.Arm(3, 100);
    time_.Arm(9, 250);
    EXPECT_TRUE(time_.AdvanceBy(300));
    EXPECT_EQ(fired_, (std::vector<TimerDelivery>{
                          {7, 100}, {3, 100}, {7, 200}, {3, 200}, {9, 250}, {7, 300}, {3, 300}}));
}

TEST_F(VirtualTimeTest, HandlerMayKillOrArmOtherTimersDuringDelivery) {
    actions_[1] = [this] {
        time_.Kill(2);     // due at the same moment: must not be delivered
        time_.Arm(3, 10);  // falls due within the same advance
    };
    time_.Arm(1, 100);
    time_.Arm(2, 100);
    EXPECT_TRUE(time_.AdvanceBy(150));
    EXPECT_EQ(fired_, (std::vector<TimerDelivery>{{1, 100}, {3, 110}, {3, 120}, {3, 130},
                                                  {3, 140}, {3, 150}}));
    EXPECT_FALSE(time_.IsArmed(2));
}

TEST_F(VirtualTimeTest, SleepingDeliversNothingAndPumpingDeliversOnceWithoutCatchingUp) {
    time_.Arm(1, 100);
    time_.SleepMs(350);
    EXPECT_TRUE(fired_.empty());
    EXPECT_TRUE(time_.IsArmed(1));

    EXPECT_TRUE(time_.DeliverDue());
    EXPECT_EQ(fired_, (std::vector<TimerDelivery>{{1, 350}}));
    EXPECT_EQ(time_.NowMs(), 350U) << "pumping does not move time";
    EXPECT_EQ(time_.DueAt(1), 450U) << "missed periods are not caught up";
    EXPECT_TRUE(time_.DeliverDue());
    EXPECT_EQ(fired_.size(), 1U);
}

TEST_F(VirtualTimeTest, ALateDeliveryIsRescheduledFromWhenItHappened) {
    bool slowOnce = true;
    actions_[1] = [&] {
        if (slowOnce) {
            slowOnce = false;
            time_.SleepMs(350);
        }
    };
    time_.Arm(1, 100);
    EXPECT_TRUE(time_.AdvanceBy(600));
    EXPECT_EQ(fired_, (std::vector<TimerDelivery>{{1, 100}, {1, 450}, {1, 550}}));
}

TEST_F(VirtualTimeTest, DeliverDueOnlyDeliversWhatWasDueWhenCalled) {
    // A handler that sleeps as long as its period would keep a naive pump busy for ever.
    actions_[1] = [this] { time_.SleepMs(1); };
    time_.Arm(1, 1);
    time_.SleepMs(1);
    EXPECT_TRUE(time_.DeliverDue());
    EXPECT_EQ(fired_, (std::vector<TimerDelivery>{{1, 1}}));
    EXPECT_EQ(time_.NowMs(), 2U);
}

TEST_F(VirtualTimeTest, NestedPumpingInsideAHandlerDeliversOtherTimers) {
    // A click sequence that waits and pumps while the AutoPlay tick is being handled.
    actions_[105] = [this] {
        time_.Kill(105);
        for (int step = 0; step < 250; ++step) {
            EXPECT_TRUE(time_.DeliverDue());
            time_.SleepMs(1);
        }
        time_.Arm(105, 1000);
    };
    time_.Arm(105, 100);
    time_.Arm(104, 100);
    EXPECT_TRUE(time_.AdvanceBy(400));
    EXPECT_EQ(fired_, (std::vector<TimerDelivery>{{105, 100}, {104, 100}, {104, 200},
                                                  {104, 300}, {104, 400}}));
    EXPECT_EQ(time_.DueAt(105), 1350U);
}

TEST_F(VirtualTimeTest, ZeroPeriodCountsAsOneMillisecond) {
    time_.Arm(1, 0);
    EXPECT_EQ(time_.PeriodOf(1), 0U);
    EXPECT_TRUE(time_.AdvanceBy(10));
    EXPECT_EQ(fired_.size(), 10U);
}

TEST_F(VirtualTimeTest, DeliveryLimitStopsARunawayAdvanceWithAClearFailure) {
    time_.SetDeliveryLimit(5);
    time_.Arm(42, 1);
    EXPECT_FALSE(time_.AdvanceBy(100));
    EXPECT_EQ(fired_.size(), 5U);
    EXPECT_EQ(time_.NowMs(), 5U) << "time stops at the last delivery";
    EXPECT_NE(time_.LastFailure().find("AdvanceBy"), std::string::npos);
    EXPECT_NE(time_.LastFailure().find("timer 42"), std::string::npos);

    time_.SetDeliveryLimit(VirtualTime::kDefaultDeliveryLimit);
    EXPECT_TRUE(time_.AdvanceTo(20));
    EXPECT_TRUE(time_.LastFailure().empty());
    EXPECT_EQ(fired_.size(), 20U);
    EXPECT_TRUE(time_.AdvanceTo(10)) << "a time in the past moves nothing";
    EXPECT_EQ(time_.NowMs(), 20U);
}

TEST_F(VirtualTimeTest, RequestsAndDeliveriesAreLogged) {
    time_.Arm(104, 500);
    time_.SleepMs(30);
    time_.Kill(104);
    time_.Kill(110);
    time_.Arm(108, 60000);
    EXPECT_TRUE(time_.AdvanceBy(60000));
    EXPECT_EQ(time_.Requests(), (std::vector<TimerRequest>{
                                    {TimerRequest::Type::Arm, 104, 500, 0},
                                    {TimerRequest::Type::Kill, 104, 0, 30},
                                    {TimerRequest::Type::Kill, 110, 0, 30},
                                    {TimerRequest::Type::Arm, 108, 60000, 30},
                                }));
    EXPECT_EQ(time_.Deliveries(), (std::vector<TimerDelivery>{{108, 60030}}));
    time_.ClearLogs();
    EXPECT_TRUE(time_.Requests().empty());
    EXPECT_TRUE(time_.Deliveries().empty());
}

TEST(VirtualTimeClock, TickCountWrapsAndDifferencesStayRight) {
    VirtualTime time(0xFFFFFF00U);
    std::vector<unsigned> fired;
    time.SetHandler([&](unsigned id) { fired.push_back(id); });
    const std::uint32_t start = time.TickCountMs();
    time.Arm(1, 0x180);
    EXPECT_TRUE(time.AdvanceBy(0x200));
    EXPECT_EQ(time.TickCountMs(), 0x100U);
    EXPECT_EQ(static_cast<std::uint32_t>(time.TickCountMs() - start), 0x200U);
    EXPECT_EQ(fired, (std::vector<unsigned>{1}));

    time.SetTickCount(0xFFFFFFFFU);
    time.SleepMs(2);
    EXPECT_EQ(time.TickCountMs(), 1U);
}

TEST(VirtualTimeClock, LocalTimeCountsWholeElapsedSeconds) {
    VirtualTime time(0, {2023, 12, 31, 23, 59, 58});
    time.SleepMs(1999);
    EXPECT_EQ(time.LocalNow(), (platform::LocalDateTime{2023, 12, 31, 23, 59, 59}));
    time.SleepMs(1);
    EXPECT_EQ(time.LocalNow(), (platform::LocalDateTime{2024, 1, 1, 0, 0, 0}));

    time.SetLocalNow({2024, 2, 28, 12, 0, 0});
    time.SleepMs(86400U * 1000U + 3000U);
    EXPECT_EQ(time.LocalNow(), (platform::LocalDateTime{2024, 2, 29, 12, 0, 3}));
}

}  // namespace
