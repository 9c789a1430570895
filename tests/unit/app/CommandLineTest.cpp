#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <vector>

namespace app {
namespace {

RunOptions Parse(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "zindle");
    return ParseCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

TEST(CommandLineTest, EachOptionTakesItsValue) {
    const RunOptions options =
        Parse({"--report", "r.txt", "--layout", "l.txt", "--ticker-url", "http://127.0.0.1:9/t",
               "--calibration", "cal", "--dump-glyphs", "dump"});
    EXPECT_EQ(options.report, "r.txt");
    EXPECT_EQ(options.layout, "l.txt");
    EXPECT_EQ(options.tickerUrl, "http://127.0.0.1:9/t");
    EXPECT_EQ(options.calibration, "cal");
    EXPECT_EQ(options.dumpGlyphs, "dump");
    EXPECT_FALSE(options.help);
}

TEST(CommandLineTest, WhatItDoesNotKnowIsLeftToTheToolkit) {
    // A value is taken as it is, even one that looks like an option; an option that ends the
    // line has no value and is left alone; an unknown one is skipped.
    const RunOptions options = Parse({"-platform", "xcb", "--report", "--layout", "--calibration"});
    EXPECT_EQ(options.report, "--layout");
    EXPECT_FALSE(options.layout);
    EXPECT_FALSE(options.calibration);
    EXPECT_TRUE(options.tickerUrl.empty());
    EXPECT_FALSE(Parse({}).report);
}

TEST(CommandLineTest, HelpStopsTheParse) {
    const RunOptions options = Parse({"--help", "--report", "r.txt"});
    EXPECT_TRUE(options.help);
    EXPECT_FALSE(options.report);
    EXPECT_EQ(std::string_view(kUsage).substr(0, 14), "usage: zindle ");
}

}  // namespace
}  // namespace app
