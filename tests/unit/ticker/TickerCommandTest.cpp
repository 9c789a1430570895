#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Command.h"

namespace {

struct ToolRun {
    int code;
    std::string out;
    std::string err;
};

ToolRun RunTool(std::vector<std::string> args) {
    std::ostringstream out;
    std::ostringstream err;
    const int code = tool::RunTicker(args, out, err);
    return {code, out.str(), err.str()};
}

class TickerCommand : public ::testing::Test {
protected:
    void SetUp() override {
        path = std::filesystem::temp_directory_path() /
               ("ticker-command-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt");
    }
    void TearDown() override { std::filesystem::remove(path); }
    void Write(const std::string& content) {
        std::ofstream(path, std::ios::binary) << content;
    }
    std::filesystem::path path;
};

TEST_F(TickerCommand, PrintsEntriesAfterTheCalendarThenTheTextAtNow) {
    Write("1/5/2020 12:30 PM\r\n1/31/2020-23:59\r\n10\r\nVEXA\r\nFirst\r\n"
          "1/5/2020 9:07 AM\n1/6/2020 9:07 AM\n5\nall\nLower-case tag\n"
          "1/1/2020 0:00\n12/31/2020 0:00\n3\nALL\nSecond\n");
    const ToolRun run = RunTool({path.string(), "--now", "01/10/2020 08:00"});
    EXPECT_EQ(run.code, tool::kExitOk) << run.err;
    EXPECT_EQ(run.out,
              "entry start=2020-01-06 00:30 end=2020-01-31 23:59 duration=10 tag=VEXA text=First\n"
              "entry start=2020-01-05 09:07 end=2020-01-06 09:07 duration=5 tag=all "
              "text=Lower-case tag\n"
              "entry start=2020-01-01 00:00 end=2020-12-31 00:00 duration=3 tag=ALL text=Second\n"
              "text=First ... Second\n");
}

TEST_F(TickerCommand, NothingShownGivesAnEmptyText) {
    Write("1/5/2020 9:07\n1/6/2020 9:07\n5\nVEXA\nOld\n");
    const ToolRun run = RunTool({path.string(), "--now", "02/01/2020 00:00"});
    EXPECT_EQ(run.code, tool::kExitOk);
    EXPECT_TRUE(run.out.ends_with("\ntext=\n")) << run.out;
}

TEST_F(TickerCommand, WithoutNowUsesTheClock) {
    Write("1/1/2000 0:00\n12/31/2999 23:59\n5\nCARD\nAlways\n");
    const ToolRun run = RunTool({path.string()});
    EXPECT_EQ(run.code, tool::kExitOk);
    EXPECT_TRUE(run.out.ends_with("text=Always\n")) << run.out;
}

TEST_F(TickerCommand, BadInputExitsTwoWithOneLine) {
    Write("x");
    const std::vector<std::vector<std::string>> cases = {
        {},
        {path.string(), "--now"},
        {path.string(), "--now", "2020-01-10 08:00"},
        {path.string(), "--now", "02/30/2020 08:00"},
        {path.string(), "--now", "01/10/2020 24:00"},
        {path.string(), "--bogus"},
        {path.string(), "second-file"},
        {(path.parent_path() / "no-such-ticker-file.txt").string()},
    };
    for (const auto& args : cases) {
        const ToolRun run = RunTool(args);
        EXPECT_EQ(run.code, tool::kExitBadInput) << (args.empty() ? "" : args.back());
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

TEST_F(TickerCommand, HelpPrintsUsage) {
    const ToolRun run = RunTool({"--help"});
    EXPECT_EQ(run.code, tool::kExitOk);
    EXPECT_NE(run.out.find("usage: zindle-tool ticker FILE"), std::string::npos);
}

}  // namespace
