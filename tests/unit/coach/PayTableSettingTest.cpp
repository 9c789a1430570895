#include <gtest/gtest.h>

#include <string>

#include "coach/PayTableSetting.h"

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
