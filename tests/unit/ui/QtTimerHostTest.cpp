#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <vector>

#include "app/qt/QtTimerHost.h"

namespace {

void RunEventsFor(int ms) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

TEST(QtTimerHost, ArmKillAndRestart) {
    app::QtTimerHost timers;
    std::vector<unsigned> fired;
    timers.SetHandler([&](unsigned id) { fired.push_back(id); });
    EXPECT_FALSE(timers.IsArmed(104));
    timers.Kill(104);  // killing an unarmed timer does nothing
    timers.Arm(104, 10);
    timers.Arm(105, 60000);
    EXPECT_TRUE(timers.IsArmed(104));
    EXPECT_EQ(timers.PeriodMs(105), 60000u);
    timers.Arm(105, 30000);  // re-arming restarts with the new period
    EXPECT_EQ(timers.PeriodMs(105), 30000u);
    RunEventsFor(60);
    ASSERT_FALSE(fired.empty());
    for (unsigned id : fired) {
        EXPECT_EQ(id, 104u);
    }
    // A fired timer stays armed until killed.
    EXPECT_TRUE(timers.IsArmed(104));
    timers.Kill(104);
    const std::size_t count = fired.size();
    RunEventsFor(30);
    EXPECT_EQ(fired.size(), count);
    EXPECT_FALSE(timers.IsArmed(104));
}

}  // namespace
