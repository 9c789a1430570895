#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Command.h"

namespace tool {
namespace {

struct HoldRun {
    int exitCode;
    std::string out;
    std::string err;
};

HoldRun Hold(std::vector<std::string> args) {
    std::ostringstream out;
    std::ostringstream err;
    const int code = RunHold(args, out, err);
    return {code, out.str(), err.str()};
}

struct GoodCase {
    std::vector<std::string> cards;
    const char* printed;
};

TEST(HoldCommandTest, PrintsClickedPositionsThenDraw) {
    const GoodCase cases[] = {
        {{"AH", "KH", "QH", "JH", "9H"}, "1 2 3 4 draw\n"},
        {{"2C", "5D", "8H", "10S", "KC"}, "draw\n"},
        {{"2c", "5d", "8h", "ts", "kc"}, "draw\n"},            // lower case, T for ten
        {{"AC", "2D", "3H", "4S", "5C"}, "2 3 4 5 1 draw\n"},  // run order
        {{"5C", "5D", "??", "??", "9H"}, "draw\n"},            // rank-0 pair hides the fives
        {{"5C", "5D", "5H", "5Sw", "9H"}, "4 1 2 3 draw\n"},   // wild first
        {{"5C", "5D", "5H", "5SW*", "9H"}, "1 2 3 draw\n"},    // held wild, upper-case W
        {{"JC*", "JD", "4H", "7S", "9C"}, "2 draw\n"},         // already held
        {{"JC", "JD", "4H", "7S", "9C*w"}, "1 2 draw\n"},      // suffixes in either order
    };
    for (const GoodCase& c : cases) {
        const HoldRun run = Hold(c.cards);
        EXPECT_EQ(run.exitCode, kExitOk) << c.printed;
        EXPECT_EQ(run.out, c.printed);
        EXPECT_EQ(run.err, "");
    }
}

struct BadCase {
    std::vector<std::string> cards;
    const char* named;  // what the message must name
};

TEST(HoldCommandTest, BadInputExitsTwoWithOneLineNamingIt) {
    const BadCase cases[] = {
        {{"AH", "KH", "QH", "JH", "9X"}, "'9X'"},  // unknown suit
        {{"1H", "KH", "QH", "JH", "9H"}, "'1H'"},  // unknown rank
        {{"AH", "KH", "QH", "JH", "10"}, "'10'"},  // no suit
        {{"AH", "KH", "QH", "JH", ""}, "''"},
        {{"AH", "KH**", "QH", "JH", "9H"}, "'KH**'"},  // suffix twice
        {{"AH", "KHx", "QH", "JH", "9H"}, "'KHx'"},
        {{"AH", "KH", "QH", "JH"}, "got 4"},
        {{"AH", "KH", "QH", "JH", "9H", "2C"}, "got 6"},
        {{}, "got 0"},
    };
    for (const BadCase& c : cases) {
        const HoldRun run = Hold(c.cards);
        EXPECT_EQ(run.exitCode, kExitBadInput) << c.named;
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
        ASSERT_FALSE(run.err.empty());
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    }
}

TEST(HoldCommandTest, BestPrintsTheHighestReturnsCardsThenDraw) {
    const GoodCase cases[] = {
        // Four to a royal: the rules and the best agree.
        {{"--best", "AS", "KS", "QS", "JS", "2C"}, "1 2 3 4 draw\n"},
        // A dealt royal flush is kept whole.
        {{"--best", "AS", "KS", "QS", "JS", "TS"}, "1 2 3 4 5 draw\n"},
        // The option may come after the cards; a held ace stays held and is not clicked again.
        {{"AS*", "2D", "3H", "4S", "5C", "--best"}, "2 3 4 5 draw\n"},
    };
    for (const GoodCase& c : cases) {
        const HoldRun run = Hold(c.cards);
        EXPECT_EQ(run.exitCode, kExitOk) << c.printed;
        EXPECT_EQ(run.out, c.printed);
        EXPECT_EQ(run.err, "");
    }
}

// The pay table of a settings file: where nothing pays every hold ties and the rules' hold
// (here: draw five) is taken; where only five of a kind pays the best holds differ.
TEST(HoldCommandTest, BestValuesHoldsWithTheSettingsFilesPayTable) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "zindle-hold-command-pay-table";
    std::filesystem::create_directories(folder);
    const std::string nothing = (folder / "nothing.ini").string();
    std::ofstream(nothing) << "[PAYTABLE]\nNaturalRoyalFlush:=0\nFiveOfAKind:=0\n"
                              "WildRoyalFlush:=0\nStraightFlush:=0\nFourOfAKind:=0\n"
                              "FullHouse:=0\nFlush:=0\nStraight:=0\nThreeOfAKind:=0\n"
                              "TwoPair:=0\nHighPair:=0\n";
    const std::string missing = (folder / "none.ini").string();
    const GoodCase cases[] = {
        {{"--best", "KH", "7C", "5D", "3S", "2H"}, "1 draw\n"},
        {{"--best", "--settings", missing, "KH", "7C", "5D", "3S", "2H"}, "1 draw\n"},
        {{"--best", "--settings", nothing, "KH", "7C", "5D", "3S", "2H"}, "draw\n"},
    };
    for (const GoodCase& c : cases) {
        const HoldRun run = Hold(c.cards);
        EXPECT_EQ(run.exitCode, kExitOk) << c.printed;
        EXPECT_EQ(run.out, c.printed);
        EXPECT_EQ(run.err, "");
    }
    const HoldRun noBest = Hold({"--settings", nothing, "KH", "7C", "5D", "3S", "2H"});
    EXPECT_EQ(noBest.exitCode, kExitBadInput);
    EXPECT_EQ(Hold({"--best", "KH", "7C", "5D", "3S", "2H", "--settings"}).exitCode, kExitBadInput);
    std::filesystem::remove_all(folder);
}

TEST(HoldCommandTest, AllListsThe32HoldsBestFirst) {
    const HoldRun run = Hold({"--best", "--all", "AS", "KS", "QS", "7D", "2Cw"});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    std::istringstream lines(run.out);
    std::string line;
    std::vector<std::string> holds;
    std::vector<double> returns;
    while (std::getline(lines, line)) {
        std::istringstream fields(line.substr(10));
        double value = 0;
        fields >> value;
        holds.push_back(line.substr(0, 10));
        returns.push_back(value);
    }
    ASSERT_EQ(holds.size(), 32u) << run.out;
    EXPECT_TRUE(std::is_sorted(returns.rbegin(), returns.rend())) << run.out;
    EXPECT_NE(run.out.find("1 2 3 5 "), std::string::npos);
    EXPECT_NE(run.out.substr(0, run.out.find('\n')).find(" best"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("none "), std::string::npos) << "the hold of no card is listed";
}

TEST(HoldCommandTest, BestRefusesAHandThatCannotBeEvaluated) {
    const BadCase cases[] = {
        {{"--best", "??", "5D", "8H", "TS", "KC"}, "five known"},      // an unread card
        {{"--best", "5D", "5D", "8H", "TS", "KC"}, "different"},       // the same card twice
        {{"--best", "2Cw", "3Cw", "4Cw", "TS", "KC"}, "at most two"},  // three wild cards
        {{"--all", "AS", "KS", "QS", "JS", "2C"}, "--all goes with --best"},
        {{"--fast", "AS", "KS", "QS", "JS", "2C"}, "'--fast'"},
    };
    for (const BadCase& c : cases) {
        const HoldRun run = Hold(c.cards);
        EXPECT_EQ(run.exitCode, kExitBadInput) << c.named;
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    }
}

TEST(HoldCommandTest, HelpPrintsUsage) {
    const HoldRun run = Hold({"--help"});
    EXPECT_EQ(run.exitCode, kExitOk);
    EXPECT_NE(run.out.find("usage: zindle-tool hold"), std::string::npos);
    EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace tool
