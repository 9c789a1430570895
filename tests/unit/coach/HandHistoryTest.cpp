#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "coach/HandHistory.h"

namespace {

class HandHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("zindle-history-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        path = folder / "runevault-zindle" / "hands.db";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    static coach::HandRecord Hand(std::int64_t time, engine::HoldMask player,
                                  engine::HoldMask strategy, double playerReturn,
                                  double strategyReturn, double bestReturn) {
        coach::HandRecord hand;
        hand.unixTime = time;
        hand.dealt = {engine::NaturalCode(14, 1), engine::NaturalCode(13, 1), 52,
                      engine::NaturalCode(7, 3), engine::NaturalCode(2, 0)};
        hand.final = hand.dealt;
        hand.playerHold = player;
        hand.strategyHold = strategy;
        hand.betPerLine = 2;
        hand.tokensBefore = 990;
        hand.tokensAfter = 1000;
        hand.playerReturn = playerReturn;
        hand.strategyReturn = strategyReturn;
        hand.bestHold = strategy;
        hand.bestReturn = bestReturn;
        return hand;
    }

    std::filesystem::path folder;
    std::filesystem::path path;
};

TEST_F(HandHistoryTest, StoresHandsAcrossReopeningAndSumsTheirCost) {
    std::string notice, error;
    {
        auto history = coach::HandHistory::Open(path, notice, error);
        ASSERT_TRUE(history) << error;
        EXPECT_EQ(notice, "");
        ASSERT_TRUE(history->Append(Hand(100, 0b00011, 0b00111, 0.5, 0.75, 0.75), error));
        ASSERT_TRUE(history->Append(Hand(200, 0b00111, 0b00111, 0.75, 0.75, 1.0), error));
        ASSERT_TRUE(history->Append(Hand(300, 0, 0b00111, 0.25, 0.75, 0.75), error));
    }
    auto history = coach::HandHistory::Open(path, notice, error);
    ASSERT_TRUE(history) << error;
    const auto hands = history->Hands();
    ASSERT_EQ(hands.size(), 3u);
    EXPECT_EQ(hands[1], Hand(200, 0b00111, 0b00111, 0.75, 0.75, 1.0));
    const coach::HistorySummary all = history->Summary();
    EXPECT_EQ(all.hands, 3);
    EXPECT_EQ(all.differingHands, 2);
    // Stake 2 x 5 lines: (0.25 + 0.5) x 10 given away; the strategy leaves 0.25 x 10.
    EXPECT_DOUBLE_EQ(all.differingCost, 7.5);
    EXPECT_DOUBLE_EQ(all.strategyShortfall, 2.5);
    EXPECT_EQ(history->Summary(200).hands, 2);
    const auto differing = history->LastDiffering(5);
    ASSERT_EQ(differing.size(), 2u);
    EXPECT_EQ(differing[0].unixTime, 300) << "newest first";
}

struct DamageCase {
    const char* name;
    std::string bytes;
};

TEST_F(HandHistoryTest, ADamagedDatabaseIsSetAsideNeverDeleted) {
    const DamageCase cases[] = {
        {"text", "this is not a database\n"},
        {"truncated header", std::string("SQLite format 3\0", 16) + std::string(50, '\x7f')},
        {"empty page", std::string("SQLite format 3\0", 16) + std::string(4096, '\0')},
    };
    for (const DamageCase& c : cases) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << c.bytes;
        std::string notice, error;
        auto history = coach::HandHistory::Open(path, notice, error);
        ASSERT_TRUE(history) << c.name << ": " << error;
        EXPECT_NE(notice.find("set aside"), std::string::npos) << c.name << ": " << notice;
        std::filesystem::path aside = path;
        aside += ".damaged-1";
        ASSERT_TRUE(std::filesystem::exists(aside)) << c.name;
        std::ifstream in(aside, std::ios::binary);
        std::stringstream kept;
        kept << in.rdbuf();
        EXPECT_EQ(kept.str(), c.bytes) << c.name << ": the damaged file is kept as it was";
        EXPECT_TRUE(history->Append(Hand(1, 0, 0, 0, 0, 0), error)) << c.name << ": " << error;
    }
}

TEST_F(HandHistoryTest, AnotherSchemaVersionIsSetAsideToo) {
    std::string notice, error;
    {
        auto history = coach::HandHistory::Open(path, notice, error);
        ASSERT_TRUE(history) << error;
    }
    // A later program's database: the header's user version (bytes 60-63, big-endian) says 7.
    {
        std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(63);
        file.put('\x07');
    }
    auto history = coach::HandHistory::Open(path, notice, error);
    ASSERT_TRUE(history) << error;
    EXPECT_NE(notice.find("schema version 7"), std::string::npos) << notice;
    std::filesystem::path aside = path;
    aside += ".damaged-1";
    EXPECT_TRUE(std::filesystem::exists(aside));
}

TEST_F(HandHistoryTest, ExportsCsvWithCardsAndHolds) {
    std::string notice, error;
    auto history = coach::HandHistory::Open(path, notice, error);
    ASSERT_TRUE(history) << error;
    ASSERT_TRUE(history->Append(Hand(100, 0b00011, 0b00111, 0.5, 0.75, 0.75), error));
    const std::filesystem::path csv = folder / "hands.csv";
    ASSERT_TRUE(history->ExportCsv(csv, error)) << error;
    std::ifstream in(csv);
    std::string header, line;
    std::getline(in, header);
    std::getline(in, line);
    EXPECT_EQ(header.rfind("unix_time,autoplay,dealt,final,player_hold,strategy_hold", 0), 0u);
    EXPECT_EQ(line,
              "100,0,AS KS W 7D 2C,AS KS W 7D 2C,12,123,1,2,990,1000,0.500000,0.750000,"
              "123,0.750000");
}

}  // namespace
