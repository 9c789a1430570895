#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "HandHistoryFixture.h"
#include "OtherProcess.h"
#include "coach/HandHistory.h"

// The history where POSIX shows more: locks held by another process (fork), a FIFO at the
// name, permission bits of the folders it makes, an export cut short by the file size limit.
namespace {

using coach::testing::HandHistoryTest;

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

TEST_F(HandHistoryTest, ANamedPipeAtTheNameIsAnErrorAndLeftAlone) {
    std::filesystem::create_directories(path.parent_path());
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    std::string notice, error;
    auto history = coach::HandHistory::Open(path, notice, error);
    EXPECT_FALSE(history);
    EXPECT_NE(error.find(path.string()), std::string::npos) << error;
    EXPECT_EQ(notice, "");
    EXPECT_EQ(std::filesystem::symlink_status(path).type(), std::filesystem::file_type::fifo);
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"hands.db"}));
}

}  // namespace
