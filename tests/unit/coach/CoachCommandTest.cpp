#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Command.h"

namespace tool {
namespace {

struct CommandRun {
    int exitCode;
    std::string out;
    std::string err;
};

CommandRun RunWith(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int exitCode = RunCoach(args, out, err);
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
    const CommandRun run = RunWith({"--db", "hands.db", "--csv", "hands.csv", "--settings",
                                    (folder / "Quorvane.ini").string()});
    std::filesystem::current_path(before);
    EXPECT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_NE(run.out.find("hands                 0"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("over every deal       best play 132.6559 %, the fifteen rules "
                           "123.6121 %\n"),
              std::string::npos)
        << run.out;
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "hands.db"));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "hands.csv"));
}

}  // namespace
}  // namespace tool
