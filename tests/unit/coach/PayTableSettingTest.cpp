#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "coach/PayTableSetting.h"
#include "config/FileIo.h"

namespace {

TEST(PayTableSetting, TheSectionReplacesTheDefaultsKeyByKey) {
    struct Case {
        const char* name;
        std::string text;
        engine::PayTable expected;
        std::string problems;
    };
    engine::PayTable jacks;
    jacks.multipliers[6] = 6;  // Flush
    jacks.lowestPayingPair = 11;
    engine::PayTable flushOnly;
    flushOnly.multipliers[6] = 6;
    const Case cases[] = {
        {"no section", "[SPEED]\nPlaySpeed:=4\n", engine::PayTable{}, ""},
        {"two keys, any case, blanks and CR LF",
         "[SPEED]\r\nPlaySpeed:=4\r\n[paytable]\r\n  flush:  = 6 \r\nLowestPayingPair:=11\r\n",
         jacks, ""},
        {"bad values keep their defaults",
         "[PAYTABLE]\nFlush:=6\nStraight:=-3\nTwoPair:=1e3\nHighPair:=1000001\n"
         "LowestPayingPair:=15\nFullHouse:=\n",
         flushOnly,
         "[PAYTABLE] FullHouse:= is not a whole number from 0 to 100000\n"
         "[PAYTABLE] Straight:=-3 is not a whole number from 0 to 100000\n"
         "[PAYTABLE] TwoPair:=1e3 is not a whole number from 0 to 100000\n"
         "[PAYTABLE] HighPair:=1000001 is not a whole number from 0 to 100000\n"
         "[PAYTABLE] LowestPayingPair:=15 is not a whole number from 2 to 14\n"},
        {"a key without its colon is another key", "[PAYTABLE]\nFlush=9\n", engine::PayTable{}, ""},
    };
    for (const Case& c : cases) {
        std::string problems;
        EXPECT_EQ(coach::ParsePayTable(c.text, problems), c.expected) << c.name;
        EXPECT_EQ(problems, c.problems) << c.name;
    }
}

}  // namespace

// The pay table comes from the settings file through the same reader and limit as every other
// setting: a file the options load is never one whose pay table is refused.
TEST(PayTableSetting, TheFileIsReadAsTheSettingsAre) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zindle-paytable-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const auto write = [&](const char* name, std::size_t padding) {
        const std::filesystem::path file = folder / name;
        std::ofstream out(file, std::ios::binary);
        out << "[SPEED]\nPlaySpeed:=4\n";
        const std::string comment = "; " + std::string(97, 'x') + "\n";
        for (std::size_t written = 0; written < padding; written += comment.size()) {
            out << comment;
        }
        out << "[PAYTABLE]\nFlush:=6\n";
        return file;
    };
    engine::PayTable flush;
    flush.multipliers[6] = 6;
    struct Case {
        const char* name;
        std::filesystem::path file;
        engine::PayTable expected;
        bool problem;
    };
    const Case cases[] = {
        {"small", write("small.ini", 0), flush, false},
        {"2 MiB of comments", write("long.ini", 2u << 20), flush, false},
        {"over the settings limit", write("huge.ini", config::kMaxSettingsFileBytes), {}, true},
        {"missing", folder / "missing.ini", {}, false},
        {"a folder", folder, {}, true},
    };
    for (const Case& c : cases) {
        std::string problems;
        EXPECT_EQ(coach::LoadPayTable(c.file, problems), c.expected) << c.name;
        EXPECT_EQ(!problems.empty(), c.problem) << c.name << ": " << problems;
        if (c.problem) {
            EXPECT_NE(problems.find(c.file.string()), std::string::npos) << problems;
        }
    }
    std::filesystem::remove_all(folder);
}
