#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CoachCommand.h"
#include "Command.h"

namespace tool {
namespace {

struct CommandRun {
    int exitCode;
    std::string out;
    std::string err;
};

// The figures over every deal take minutes in a sanitized build; the command is run with a
// stand-in that answers at once and remembers the pay table it was given (the figures
// themselves are the engine's, checked there).
struct FakeReturns {
    std::vector<engine::PayTable> asked;
    std::optional<coach::GameReturns> answer = coach::GameReturns{1.5, 1.25};
};

CommandRun RunWith(const std::vector<std::string>& args, FakeReturns* fake = nullptr) {
    FakeReturns unused;
    FakeReturns& returns = fake != nullptr ? *fake : unused;
    std::ostringstream out;
    std::ostringstream err;
    const int exitCode = RunCoachWith(
        args, out, err,
        [&returns](const engine::PayTable& table, unsigned threads, const std::atomic<bool>*) {
            EXPECT_GE(threads, 1u);
            returns.asked.push_back(table);
            return returns.answer;
        });
    return {exitCode, out.str(), err.str()};
}

class CoachCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("zindle-coach-command-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
};

// A player who names the wrong thing gets told so, and the thing is left as it was.
TEST_F(CoachCommandTest, AFolderGivenAsTheDatabaseIsRefusedAndLeftAlone) {
    const std::filesystem::path documents = folder / "Documents";
    std::filesystem::create_directories(documents);
    std::ofstream(documents / "letter.txt") << "dear";
    const CommandRun run = RunWith({"--db", documents.string()});
    EXPECT_NE(run.exitCode, kExitOk);
    EXPECT_NE(run.err.find(documents.string()), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("folder"), std::string::npos) << run.err;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"Documents"});
    EXPECT_TRUE(std::filesystem::is_regular_file(documents / "letter.txt"));
}

TEST_F(CoachCommandTest, ABareNameIsADatabaseInTheCurrentFolder) {
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    // A settings file without [PAYTABLE]: the practice table's pay table.
    FakeReturns returns;
    const CommandRun run = RunWith({"--db", "hands.db", "--csv", "hands.csv", "--settings",
                                    (folder / "Quorvane.ini").string()},
                                   &returns);
    std::filesystem::current_path(before);
    EXPECT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_NE(run.out.find("hands                 0"), std::string::npos) << run.out;
    EXPECT_EQ(returns.asked, std::vector<engine::PayTable>{engine::PayTable{}});
    EXPECT_NE(run.out.find("over every deal       best play 150.0000 %, the fifteen rules "
                           "125.0000 %\n"),
              std::string::npos)
        << run.out;
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "hands.db"));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "hands.csv"));
}

// The figures are those of the settings file's pay table, and a computation that gives none
// says so instead of printing a number.
TEST_F(CoachCommandTest, WorksTheFiguresOutForTheSettingsPayTable) {
    const std::filesystem::path settings = folder / "Quorvane.ini";
    std::ofstream(settings) << "[PAYTABLE]\nFlush:=6\n";
    engine::PayTable flush;
    flush.multipliers[6] = 6;
    for (const bool answered : {true, false}) {
        FakeReturns returns;
        if (!answered) returns.answer.reset();
        const CommandRun run = RunWith(
            {"--db", (folder / "hands.db").string(), "--settings", settings.string()}, &returns);
        EXPECT_EQ(run.exitCode, kExitOk) << run.err;
        EXPECT_EQ(returns.asked, std::vector<engine::PayTable>{flush});
        EXPECT_NE(run.out.find(answered ? "over every deal       best play 150.0000 %"
                                        : "over every deal       not worked out\n"),
                  std::string::npos)
            << run.out;
    }
}

}  // namespace
}  // namespace tool
