#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "OtherProcess.h"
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

    static std::string ReadAll(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    /// The names in the history's folder, sorted.
    std::vector<std::string> FolderNames() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path.parent_path())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    /// A history with one hand in it, closed again.
    void MakeHistoryWithOneHand() {
        std::string notice, error;
        auto history = coach::HandHistory::Open(path, notice, error);
        ASSERT_TRUE(history) << error;
        ASSERT_TRUE(history->Append(Hand(100, 0b00011, 0b00111, 0.5, 0.75, 0.75), error));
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

// Another companion (or a database browser) writing the history is no damage: the open fails
// with the reason, nothing is renamed, and once the other program has committed its hand both
// hands are there.
TEST_F(HandHistoryTest, ADatabaseLockedByAnotherProcessIsAnErrorNeverSetAside) {
    MakeHistoryWithOneHand();
    {
        coach::testing::OtherProcess other(path, coach::testing::OtherProcess::Hold::WriteLock);
        ASSERT_TRUE(other.Holding());
        std::string notice, error;
        auto history = coach::HandHistory::Open(path, notice, error, 200);
        EXPECT_FALSE(history);
        EXPECT_EQ(notice, "");
        EXPECT_NE(error.find("locked"), std::string::npos) << error;
        EXPECT_EQ(FolderNames(), (std::vector<std::string>{"hands.db", "hands.db-journal"}))
            << "the writer's journal stays beside its database";
        other.Release();
        ASSERT_TRUE(other.Finish());
    }
    std::string notice, error;
    auto history = coach::HandHistory::Open(path, notice, error);
    ASSERT_TRUE(history) << error;
    EXPECT_EQ(history->Hands().size(), 2u);
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"hands.db"}));
}

// A file that is not a database while another program holds it open is not set aside either:
// whatever it is, it is in use.
TEST_F(HandHistoryTest, ADamagedFileInUseByAnotherProcessIsLeftWhereItIs) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << "this is not a database\n";
    coach::testing::OtherProcess other(path, coach::testing::OtherProcess::Hold::SharedLockOnly);
    ASSERT_TRUE(other.Holding());
    std::string notice, error;
    auto history = coach::HandHistory::Open(path, notice, error, 200);
    EXPECT_FALSE(history);
    EXPECT_NE(error.find("in use"), std::string::npos) << error;
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"hands.db"}));
    EXPECT_EQ(ReadAll(path), "this is not a database\n");
    other.Release();
    ASSERT_TRUE(other.Finish());
    // Nobody else has it now: it is set aside.
    history = coach::HandHistory::Open(path, notice, error);
    ASSERT_TRUE(history) << error;
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"hands.db", "hands.db.damaged-1"}));
    EXPECT_EQ(ReadAll(path.string() + ".damaged-1"), "this is not a database\n");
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
        {"a named pipe", [](const std::filesystem::path& at) { ::mkfifo(at.c_str(), 0600); }},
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

// The history tells how the player plays: its folder is the player's alone, as the other
// folders the companion makes.
TEST_F(HandHistoryTest, TheFoldersItMakesAreTheOwnersAlone) {
    const mode_t mask = ::umask(022);
    std::string notice, error;
    auto history =
        coach::HandHistory::Open(folder / "share" / "runevault-zindle" / "hands.db", notice, error);
    ::umask(mask);
    ASSERT_TRUE(history) << error;
    for (const auto& made : {folder / "share", folder / "share" / "runevault-zindle"}) {
        const auto permissions = std::filesystem::status(made).permissions();
        EXPECT_EQ(permissions & std::filesystem::perms::all, std::filesystem::perms::owner_all)
            << made;
    }
}

// An export that fails half way (here: the file size limit) leaves the earlier export whole.
TEST_F(HandHistoryTest, AFailedExportLeavesTheEarlierFileAsItWas) {
    {
        std::string notice, error;
        auto history = coach::HandHistory::Open(path, notice, error);
        ASSERT_TRUE(history) << error;
        for (int n = 0; n < 20; ++n) {
            ASSERT_TRUE(history->Append(Hand(n, 0b00011, 0b00111, 0.5, 0.75, 0.75), error));
        }
    }
    const std::filesystem::path csv = folder / "hands.csv";
    std::ofstream(csv) << "yesterday's export\n";
    // The limit is set in a child of its own so that nothing else in the tests feels it.
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{512, 512};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string notice, error;
        auto history = coach::HandHistory::Open(path, notice, error);
        _exit(!history ? 2 : history->ExportCsv(csv, error) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the export should fail";
    EXPECT_EQ(ReadAll(csv), "yesterday's export\n");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"hands.csv", "runevault-zindle"}))
        << "no temporary file left";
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
