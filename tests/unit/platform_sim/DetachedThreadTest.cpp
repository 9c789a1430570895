#include "platform/DetachedThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace {

// Only a guard against a hang: each wait ends the moment the thread signals.
constexpr auto kHangGuard = std::chrono::seconds(60);

// Short threads started back to back: many end before their starter has let go of them, while
// the next one starts. Every one must run: one lost solver thread leaves AutoPlay thinking
// for ever.
TEST(DetachedThread, EveryThreadOfALongRunRuns) {
    constexpr int kThreads = 1000;
    auto finished = std::make_shared<std::atomic<int>>(0);
    for (int i = 0; i < kThreads; ++i) {
        ASSERT_TRUE(platform::StartDetachedThread(
            [finished] { finished->fetch_add(1, std::memory_order_release); }));
    }
    const auto giveUp = std::chrono::steady_clock::now() + kHangGuard;
    while (finished->load(std::memory_order_acquire) != kThreads) {
        ASSERT_LT(std::chrono::steady_clock::now(), giveUp)
            << kThreads - finished->load() << " of " << kThreads << " threads never ran";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The body and what it holds are the new thread's: alive after the caller has returned,
// destroyed once it has run, never leaked, never dropped unrun.
TEST(DetachedThread, TheBodyRunsThenIsDestroyed) {
    struct Watch {
        bool ran = false;
        std::promise<bool> destroyed;  // whether it had run when it went
        ~Watch() { destroyed.set_value(ran); }
    };
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto watch = std::make_shared<Watch>();
    std::future<bool> destroyed = watch->destroyed.get_future();

    ASSERT_TRUE(platform::StartDetachedThread([watch = std::move(watch), released] {
        released.wait();
        watch->ran = true;
    }));
    EXPECT_EQ(destroyed.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    release.set_value();
    ASSERT_EQ(destroyed.wait_for(kHangGuard), std::future_status::ready);
    EXPECT_TRUE(destroyed.get());
}

}  // namespace
