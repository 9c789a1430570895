#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "OtherProcess.h"
#include "coach/HandRecorder.h"
#include "coach/HistoryWorker.h"

namespace {

using coach::testing::OtherProcess;

/// What the worker reported, as a window would see it.
struct Heard {
    std::mutex mutex;
    std::vector<coach::HandRecord> hands;
    std::vector<bool> stored;
    std::vector<std::string> problems;

    coach::HistoryWorker::Events Events() {
        coach::HistoryWorker::Events events;
        events.handValued = [this](const coach::HandRecord& hand, bool isStored) {
            std::lock_guard<std::mutex> lock(mutex);
            hands.push_back(hand);
            stored.push_back(isStored);
        };
        events.problem = [this](const std::string& problem) {
            std::lock_guard<std::mutex> lock(mutex);
            problems.push_back(problem);
        };
        return events;
    }
};

class HistoryWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("zindle-history-worker-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        path = folder / "hands.db";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    /// A hand as the recorder makes it: cards and holds, no returns yet. AS KS W 7D 2C, the
    /// player kept the two spades.
    static coach::HandRecord Played(std::int64_t time) {
        coach::HandRecord hand;
        hand.unixTime = time;
        hand.dealt = {engine::NaturalCode(14, 1), engine::NaturalCode(13, 1), 52,
                      engine::NaturalCode(7, 3), engine::NaturalCode(2, 0)};
        hand.final = hand.dealt;
        hand.playerHold = 0b00011;
        hand.betPerLine = 1;
        return hand;
    }
    std::vector<coach::HandRecord> Stored() const {
        std::string notice, error;
        auto history = coach::HandHistory::Open(path, notice, error);
        EXPECT_TRUE(history) << error;
        return history ? history->Hands() : std::vector<coach::HandRecord>{};
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path folder;
    std::filesystem::path path;
};

// Another companion writes the same history and keeps its write lock for 5 s while this one
// records a hand: the hand waits for the lock, off the playing thread, and both are kept.
TEST_F(HistoryWorkerTest, AHandRecordedWhileAnotherProcessHoldsTheWriteLockIsKept) {
    Heard heard;
    coach::HistoryWorker worker(path, engine::PayTable{}, heard.Events());
    worker.WaitUntilDone();
    OtherProcess other(path, OtherProcess::Hold::WriteLock, std::chrono::seconds(5));
    ASSERT_TRUE(other.Holding());
    worker.Record(Played(1000));
    worker.WaitUntilDone();
    EXPECT_TRUE(other.Finish()) << "the other process committed its hand";
    {
        std::lock_guard<std::mutex> lock(heard.mutex);
        ASSERT_EQ(heard.stored, std::vector<bool>{true});
        coach::HandRecord valued = Played(1000);
        coach::Evaluate(valued, engine::PayTable{});
        EXPECT_EQ(heard.hands[0], valued) << "valued on the worker";
    }
    const auto hands = Stored();
    ASSERT_EQ(hands.size(), 2u);
    EXPECT_EQ(hands[0].unixTime, 7) << "the other process's hand";
    EXPECT_EQ(hands[1].unixTime, 1000);
    EXPECT_EQ(Names(), std::vector<std::string>{"hands.db"}) << "nothing set aside";
}

// A lock held past the wait: the hand is kept in memory, said so, and stored with the next.
TEST_F(HistoryWorkerTest, AHandThatCannotBeStoredNowIsStoredWithTheNextOne) {
    Heard heard;
    {
        coach::HistoryWorker worker(path, engine::PayTable{}, heard.Events(), 100);
        worker.WaitUntilDone();
        OtherProcess other(path, OtherProcess::Hold::WriteLock);
        ASSERT_TRUE(other.Holding());
        worker.Record(Played(1001));
        worker.WaitUntilDone();
        std::vector<coach::HandRecord> shown;
        worker.RequestHands([&](std::vector<coach::HandRecord> hands) { shown = hands; });
        worker.WaitUntilDone();
        ASSERT_EQ(shown.size(), 1u) << "the waiting hand is shown with the others";
        EXPECT_EQ(shown[0].unixTime, 1001);
        other.Release();
        ASSERT_TRUE(other.Finish());
        worker.Record(Played(1002));
        worker.WaitUntilDone();
    }
    {
        std::lock_guard<std::mutex> lock(heard.mutex);
        EXPECT_EQ(heard.stored, (std::vector<bool>{false, true}));
        ASSERT_EQ(heard.problems.size(), 2u);
        EXPECT_NE(heard.problems[0].find("locked"), std::string::npos) << heard.problems[0];
        EXPECT_EQ(heard.problems[1], "") << "all stored again";
    }
    const auto hands = Stored();
    ASSERT_EQ(hands.size(), 3u);
    EXPECT_EQ(hands[0].unixTime, 7);
    EXPECT_EQ(hands[1].unixTime, 1001);
    EXPECT_EQ(hands[2].unixTime, 1002);
}

// No history can be opened (a folder is in the way): the player is told why, the folder is
// left alone, and the history is opened with the next hand once it can be.
TEST_F(HistoryWorkerTest, AHistoryThatCannotBeOpenedIsOpenedWithALaterHand) {
    std::filesystem::create_directories(path);
    Heard heard;
    {
        coach::HistoryWorker worker(path, engine::PayTable{}, heard.Events());
        worker.Record(Played(1));
        worker.WaitUntilDone();
        EXPECT_TRUE(std::filesystem::is_directory(path));
        std::filesystem::remove(path);
        worker.Record(Played(2));
        worker.WaitUntilDone();
    }
    std::lock_guard<std::mutex> lock(heard.mutex);
    EXPECT_EQ(heard.stored, (std::vector<bool>{false, true}));
    ASSERT_FALSE(heard.problems.empty());
    EXPECT_NE(heard.problems[0].find(path.string()), std::string::npos) << heard.problems[0];
    EXPECT_EQ(heard.problems.back(), "");
    EXPECT_EQ(Stored().size(), 2u);
    EXPECT_EQ(Names(), std::vector<std::string>{"hands.db"});
}

// Hands still waiting when the companion closes get one more try.
TEST_F(HistoryWorkerTest, WaitingHandsAreStoredAtTheEnd) {
    Heard heard;
    {
        coach::HistoryWorker worker(path, engine::PayTable{}, heard.Events(), 100);
        worker.WaitUntilDone();
        OtherProcess writer(path, OtherProcess::Hold::WriteLock);
        ASSERT_TRUE(writer.Holding());
        worker.Record(Played(5));
        worker.WaitUntilDone();
        writer.Release();
        ASSERT_TRUE(writer.Finish());
    }
    EXPECT_EQ(Stored().size(), 2u);
}

}  // namespace
