#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "config/ExternalAddresses.h"
#include "tests/common/RecordingTickerHost.h"
#include "ticker/StatusBarTicker.h"
#include "ticker/TickerMessages.h"
#include "ticker/TickerText.h"

namespace ticker {
namespace {

using namespace std::chrono_literals;

constexpr auto kWait = 10s;  // only ever reached when something is broken
const char* const kGoodFile = "1/5/2020 9:07 AM\n12/31/2099 11:59 PM\n10\nVEXA\nHello\n";

using tickertest::RecordingHost;

Fetcher Serving(std::string content) {
    return [content](const FetchRequest&) { return FetchResult{content, {}, {}}; };
}

Fetcher Failing(std::string_view message) {
    return [message](const FetchRequest&) { return FetchResult{{}, std::string(message), "x"}; };
}

struct FailureCase {
    const char* name;
    Fetcher fetch;
    bool withHost;
    std::string_view message;
};

TEST(StatusBarTicker, EachFailureEndsTheTickerWithItsMessage) {
    const FailureCase cases[] = {
        {"download fails", Failing(kFailedToDownload), true, kFailedToDownload},
        {"file cannot be opened", Failing(kFailedToOpen), true, kFailedToOpen},
        {"no fetcher at all", Fetcher{}, true, kFailedToDownload},
        {"no complete record", Serving("1/5/2020 9:07\n1/6/2020 9:07\n5\nVEXA\n"), true,
         kTickerFileEmpty},
        {"binary junk", Serving(std::string("\x01\xff\0\x7f", 4)), true, kTickerFileEmpty},
        {"no parent window", Serving(kGoodFile), false, kWrongResourceId},
    };
    for (const FailureCase& c : cases) {
        auto host = std::make_shared<RecordingHost>();
        StatusBarTicker ticker(c.fetch);
        ticker.Configure(c.withHost ? host : nullptr, 1010, "https://ticker.example/t.txt",
                         CompanionTags(), {255, 255, 255}, {255, 0, 0});
        ticker.Start();
        ASSERT_TRUE(ticker.WaitUntilSettled(kWait)) << c.name;
        EXPECT_EQ(ticker.State(), TickerState::Ended) << c.name;
        EXPECT_EQ(ticker.LastError(), c.message) << c.name;
        EXPECT_FALSE(host->presented.has_value()) << c.name;
    }
}

TEST(StatusBarTicker, HandsTheEntriesAndSettingsToTheWindow) {
    auto host = std::make_shared<RecordingHost>();
    FetchRequest seen;
    StatusBarTicker ticker([&seen](const FetchRequest& request) {
        seen = request;
        return FetchResult{kGoodFile, {}, {}};
    });
    TickerOptions options;
    options.connectTimeoutMs = 123;
    options.totalTimeoutMs = 456;
    options.directory = "/tmp";
    options.now = [] { return platform::LocalDateTime{2020, 6, 1, 12, 0, 0}; };
    ticker.Configure(host, 1010, "https://ticker.example/t.txt", CompanionTags(), {255, 255, 255},
                     {255, 0, 0}, options);
    EXPECT_EQ(ticker.State(), TickerState::NotStarted);
    ticker.Start();
    ASSERT_TRUE(ticker.WaitUntilSettled(kWait));
    EXPECT_EQ(ticker.State(), TickerState::Showing);
    EXPECT_EQ(ticker.LastError(), "");

    std::lock_guard lock(host->mutex);
    ASSERT_TRUE(host->presented.has_value());
    const TickerPresentation& shown = *host->presented;
    EXPECT_EQ(shown.anchorControlId, 1010);
    ASSERT_EQ(shown.entries.size(), 1u);
    EXPECT_EQ(shown.entries[0].text, "Hello");
    EXPECT_EQ(shown.tags, CompanionTags());
    EXPECT_EQ(shown.textColour, (Rgb{255, 255, 255}));
    EXPECT_EQ(shown.backgroundColour, (Rgb{255, 0, 0}));
    EXPECT_EQ(shown.now(), (platform::LocalDateTime{2020, 6, 1, 12, 0, 0}));
    EXPECT_EQ(seen.url, "https://ticker.example/t.txt");
    EXPECT_EQ(seen.connectTimeoutMs, 123);
    EXPECT_EQ(seen.totalTimeoutMs, 456);
    EXPECT_EQ(seen.directory, "/tmp");
}

TEST(StatusBarTicker, ConfigureClearsTheLastErrorAndStartRunsOnce) {
    std::atomic<int> fetches{0};
    StatusBarTicker ticker([&fetches](const FetchRequest&) {
        ++fetches;
        return FetchResult{{}, std::string(kFailedToDownload), {}};
    });
    ticker.Configure(nullptr, 1010, "https://ticker.example/", {}, {}, {});
    ticker.Start();
    ticker.Start();
    ASSERT_TRUE(ticker.WaitUntilSettled(kWait));
    EXPECT_EQ(ticker.LastError(), kFailedToDownload);
    ticker.Configure(nullptr, 1010, "https://ticker.example/", {}, {}, {});
    EXPECT_EQ(ticker.LastError(), "");
    EXPECT_EQ(fetches.load(), 1);
}

// A fetch that blocks until the test lets it go, like a server that never answers.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool open = false;
    void Enter() {
        std::unique_lock lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
    }
    void WaitEntered() {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, kWait, [this] { return entered; }));
    }
    void Open() {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
};

TEST(StatusBarTicker, StartReturnsWhileTheFetchIsStillBlocked) {
    auto gate = std::make_shared<Gate>();
    auto host = std::make_shared<RecordingHost>();
    StatusBarTicker ticker([gate](const FetchRequest&) {
        gate->Enter();
        return FetchResult{kGoodFile, {}, {}};
    });
    ticker.Configure(host, 1010, "https://ticker.example/", CompanionTags(), {}, {});
    ticker.Start();  // must not wait for the gate
    gate->WaitEntered();
    EXPECT_EQ(ticker.State(), TickerState::Fetching);
    EXPECT_FALSE(ticker.WaitUntilSettled(0ms));
    gate->Open();
    ASSERT_TRUE(ticker.WaitUntilSettled(kWait));
    EXPECT_EQ(ticker.State(), TickerState::Showing);
}

TEST(StatusBarTicker, OwnerGoneWhileFetchingNeverReachesTheWindow) {
    auto gate = std::make_shared<Gate>();
    auto host = std::make_shared<RecordingHost>();
    auto cancelSeen = std::make_shared<std::atomic<bool>>(false);
    auto finished = std::make_shared<Gate>();
    {
        StatusBarTicker ticker([gate, cancelSeen, finished](const FetchRequest& request) {
            gate->Enter();
            cancelSeen->store(request.cancelled());
            finished->Open();
            return FetchResult{kGoodFile, {}, {}};
        });
        // This fetch ignores the cancellation, as no real one does: the owner waits only
        // this long for it and then leaves it to finish alone.
        TickerOptions options;
        options.joinLimitMs = 20;
        ticker.Configure(host, 1010, "https://ticker.example/", CompanionTags(), {}, {}, options);
        ticker.Start();
        gate->WaitEntered();
    }  // the ticker object is gone; its thread is still inside the fetch
    gate->Open();
    {
        std::unique_lock lock(finished->mutex);
        ASSERT_TRUE(finished->changed.wait_for(lock, kWait, [&] { return finished->open; }));
    }
    // The thread has left the fetch; give it the short moment it needs to finish.
    for (int i = 0; i < 1000 && host.use_count() > 1; ++i) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(cancelSeen->load());
    std::lock_guard lock(host->mutex);
    EXPECT_FALSE(host->presented.has_value());
}

TEST(StatusBarTicker, OwnerGoneWhileFetchingWaitsForTheThreadToEnd) {
    auto entered = std::make_shared<Gate>();
    auto fetchEnded = std::make_shared<std::atomic<bool>>(false);
    {
        // Like the real download, this fetch gives up as soon as it is told nobody listens.
        StatusBarTicker ticker([entered, fetchEnded](const FetchRequest& request) {
            entered->Open();
            const auto deadline = std::chrono::steady_clock::now() + kWait;
            while (!request.cancelled() && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(1ms);
            }
            fetchEnded->store(true);
            return FetchResult{{}, std::string(kFailedToDownload), "cancelled"};
        });
        ticker.Configure(std::make_shared<RecordingHost>(), 1010, "https://ticker.example/",
                         CompanionTags(), {}, {});
        ticker.Start();
        std::unique_lock lock(entered->mutex);
        ASSERT_TRUE(entered->changed.wait_for(lock, kWait, [&] { return entered->open; }));
    }
    EXPECT_TRUE(fetchEnded->load()) << "the destructor returned with the thread still running";
    EXPECT_EQ(fetchEnded.use_count(), 1) << "the thread's copy of the fetcher is gone";
}

TEST(ExternalAddresses, TickerIsHttpsOnAReservedHostWithTheFixedPath) {
    const std::string_view url = config::kTickerUrl;
    EXPECT_EQ(url.substr(0, 8), "https://");
    EXPECT_NE(url.find(".example/"), std::string_view::npos);
    EXPECT_TRUE(url.ends_with("/tickertext/ticker.txt"));
    EXPECT_EQ(config::GameRoomUrl("50"), std::string(config::kGameRoomPageUrl) + "?tab=50");
}

}  // namespace
}  // namespace ticker
