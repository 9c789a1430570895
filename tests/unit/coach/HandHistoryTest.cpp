#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "HandHistoryFixture.h"
#include "coach/HandHistory.h"

namespace {

using coach::testing::HandHistoryTest;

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
    // Against the best hold (here the strategy's): the same two hands, 0.25 and 0.5 x 10.
    EXPECT_EQ(all.otherThanBestHands, 2);
    EXPECT_DOUBLE_EQ(all.costAgainstBest, 7.5);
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

TEST_F(HandHistoryTest, APathThatIsNotAFileIsAnErrorAndLeftAlone) {
    struct Case {
        const char* name;
        void (*make)(const std::filesystem::path&);
    };
    const Case cases[] = {
        {"a folder with the player's files",
         [](const std::filesystem::path& at) {
             std::filesystem::create_directories(at);
             std::ofstream(at / "letter.txt") << "dear";
         }},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(path.parent_path());
        c.make(path);
        const auto typeBefore = std::filesystem::symlink_status(path).type();
        std::string notice, error;
        auto history = coach::HandHistory::Open(path, notice, error);
        EXPECT_FALSE(history) << c.name;
        EXPECT_NE(error.find(path.string()), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(notice, "") << c.name;
        EXPECT_EQ(std::filesystem::symlink_status(path).type(), typeBefore) << c.name;
        EXPECT_EQ(FolderNames(), (std::vector<std::string>{"hands.db"})) << c.name;
    }
}

TEST_F(HandHistoryTest, ARelativeNameIsInTheCurrentFolder) {
    std::filesystem::create_directories(folder);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    std::string notice, error;
    auto history = coach::HandHistory::Open("hands.db", notice, error);
    std::filesystem::current_path(before);
    ASSERT_TRUE(history) << error;
    EXPECT_TRUE(history->Append(Hand(1, 0, 0, 0, 0, 0), error)) << error;
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "hands.db"));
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
