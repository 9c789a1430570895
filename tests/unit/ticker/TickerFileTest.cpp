#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ticker/TickerFile.h"

namespace ticker {
namespace {

using platform::LocalDateTime;

TickerEntry Entry(LocalDateTime start, LocalDateTime end, int duration, std::string tag,
                  std::string text) {
    return TickerEntry{start, end, duration, std::move(tag), std::move(text)};
}

const LocalDateTime kJan5At0907{2020, 1, 5, 9, 7, 0};
const LocalDateTime kDec31At2359{2020, 12, 31, 23, 59, 0};

struct DateCase {
    const char* line;
    DateLineKind kind;
    LocalDateTime when;
};

class DateLineTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateLineTest, ReadsAsTheCalendarDoes) {
    const DateCase& c = GetParam();
    const DateLine parsed = ParseTickerDateLine(c.line);
    EXPECT_EQ(parsed.kind, c.kind) << c.line;
    if (c.kind == DateLineKind::Valid) {
        EXPECT_EQ(parsed.when, c.when) << c.line;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, DateLineTest,
    ::testing::Values(
        DateCase{"1/5/2020 9:07 AM", DateLineKind::Valid, {2020, 1, 5, 9, 7, 0}},
        DateCase{"1/5/2020-21:07", DateLineKind::Valid, {2020, 1, 5, 21, 7, 0}},
        DateCase{"1/5/2020 9:07 PM", DateLineKind::Valid, {2020, 1, 5, 21, 7, 0}},
        // "PM" adds 12 even at noon; the calendar carries hour 24 into the next day.
        DateCase{"1/5/2020 12:30 PM", DateLineKind::Valid, {2020, 1, 6, 0, 30, 0}},
        // "AM" does nothing, not even at midnight.
        DateCase{"1/5/2020 12:30 AM", DateLineKind::Valid, {2020, 1, 5, 12, 30, 0}},
        DateCase{"12/31/2019 12:15 PM", DateLineKind::Valid, {2020, 1, 1, 0, 15, 0}},
        DateCase{"12/25/2019 10:30 PM", DateLineKind::Valid, {2019, 12, 25, 22, 30, 0}},
        DateCase{"2/29/2021 10:00", DateLineKind::Valid, {2021, 3, 1, 10, 0, 0}},
        DateCase{"13/1/2020 0:00", DateLineKind::Valid, {2021, 1, 1, 0, 0, 0}},
        DateCase{"1/5/2020   -  - 7:05", DateLineKind::Valid, {2020, 1, 5, 7, 5, 0}},
        DateCase{"1/5/2020 7:05PM", DateLineKind::Valid, {2020, 1, 5, 19, 5, 0}},
        // Only "P" right before the first "M" counts; "pm" in lower case is no "PM".
        DateCase{"1/5/2020 7:05 pm", DateLineKind::Valid, {2020, 1, 5, 7, 5, 0}},
        DateCase{"1/5/2020 7:05 XM PM", DateLineKind::Valid, {2020, 1, 5, 7, 5, 0}},
        DateCase{"1/5/2020", DateLineKind::NoSeparator, {}},
        DateCase{"1/5/2020T09:07", DateLineKind::NoSeparator, {}},
        DateCase{"", DateLineKind::NoSeparator, {}},
        DateCase{"2020-01-05 09:07", DateLineKind::Unreadable, {}},
        DateCase{"1/5/2020 nine", DateLineKind::Unreadable, {}},
        DateCase{"1/5 9:07", DateLineKind::Unreadable, {}},
        DateCase{"1/5/99999999999 9:07", DateLineKind::Unreadable, {}},
        DateCase{"1/5/20000 9:07", DateLineKind::Unreadable, {}}));

TEST(TickerDuration, ReadsLikeTheCLibrary) {
    struct Case {
        const char* line;
        std::int32_t value;
    } cases[] = {{"10", 10},          {"   42 seconds", 42}, {"-5", -5},   {"+7", 7},
                 {"abc", 0},          {"", 0},              {"0", 0},     {"3.9", 3},
                 {"99999999999", 2147483647},               {"-99999999999", -2147483647 - 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(ParseTickerDuration(c.line), c.value) << c.line;
    }
}

TEST(TickerLines, RunsOfLineBreaksEndOneLineAndNulEndsTheContent) {
    const std::string content = std::string("a\r\n\r\nb\rc\n\n\nd ") + '\0' + "e\nf";
    const std::vector<std::string_view> lines = SplitTickerLines(content);
    EXPECT_EQ(lines, (std::vector<std::string_view>{"a", "b", "c", "d "}));
}

const char* const kTwoRecordsUnix =
    "1/5/2020 9:07 AM\n12/31/2020 11:59 PM\n10\nVEXA\nFirst news\n"
    "1/5/2020-21:07\n12/31/2020-23:59\n-3\nall\nSecond news\n";

TEST(TickerFile, LineEndsAndBlankLinesGiveTheSameEntries) {
    const std::vector<TickerEntry> expected = {
        Entry(kJan5At0907, kDec31At2359, 10, "VEXA", "First news"),
        Entry({2020, 1, 5, 21, 7, 0}, kDec31At2359, -3, "all", "Second news")};
    const char* const variants[] = {
        kTwoRecordsUnix,
        "1/5/2020 9:07 AM\r\n12/31/2020 11:59 PM\r\n10\r\nVEXA\r\nFirst news\r\n"
        "1/5/2020-21:07\r\n12/31/2020-23:59\r\n-3\r\nall\r\nSecond news\r\n",
        "\n\n1/5/2020 9:07 AM\n12/31/2020 11:59 PM\n10\nVEXA\nFirst news\n\r\n\r\n"
        "1/5/2020-21:07\n\n12/31/2020-23:59\n-3\nall\nSecond news",
        "1/5/2020 9:07 AM\r12/31/2020 11:59 PM\r10\rVEXA\rFirst news\r"
        "1/5/2020-21:07\r12/31/2020-23:59\r-3\rall\rSecond news\r"};
    for (const char* variant : variants) {
        EXPECT_EQ(ParseTickerFile(variant), expected) << variant;
    }
}

TEST(TickerFile, TagAndTextKeepTheirBlanksAndCase) {
    const auto entries =
        ParseTickerFile("1/5/2020 9:07\n1/6/2020 9:07\n5\nVEXA \n  spaced text  \n");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].tag, "VEXA ");
    EXPECT_EQ(entries[0].text, "  spaced text  ");
}

TEST(TickerFile, IncompleteLastRecordIsDropped) {
    const std::string content = std::string(kTwoRecordsUnix) + "1/5/2020 9:07\n1/6/2020 9:07\n5\nVEXA\n";
    EXPECT_EQ(ParseTickerFile(content).size(), 2u);
}

TEST(TickerFile, DateLineWithoutBlankOrMinusEndsParsingKeepingEarlierEntries) {
    const std::string stopInStart = std::string("1/5/2020 9:07\n1/6/2020 9:07\n5\nVEXA\nkept\n") +
                                    "1/5/2020\n1/6/2020 9:07\n5\nVEXA\nlost\n" +
                                    "1/5/2020 9:07\n1/6/2020 9:07\n5\nVEXA\nlost too\n";
    std::vector<TickerEntry> entries = ParseTickerFile(stopInStart);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, "kept");

    const std::string stopInEnd = std::string("1/5/2020 9:07\n1/6/2020 9:07\n5\nVEXA\nkept\n") +
                                  "1/5/2020 9:07\nnever\n5\nVEXA\nlost\n";
    entries = ParseTickerFile(stopInEnd);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, "kept");
}

TEST(TickerFile, RecordWithUnreadableTimeIsSkippedAndTheRestStays) {
    const std::string content = std::string("2020-01-05 09:07\n1/6/2020 9:07\n5\nVEXA\nskipped\n") +
                                "1/5/2020 9:07\n1/6/2020 9:07\n5\nVEXA\nkept\n";
    const std::vector<TickerEntry> entries = ParseTickerFile(content);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, "kept");
}

TEST(TickerFile, NulEndsTheFileAndJunkNeverCrashes) {
    std::string content = std::string(kTwoRecordsUnix);
    content.insert(content.find("Second"), std::string("\0junk", 5));
    const std::vector<TickerEntry> entries = ParseTickerFile(content);
    EXPECT_EQ(entries.size(), 1u);  // the second record lost its text line

    std::string junk;
    for (int i = 0; i < 4096; ++i) {
        junk += static_cast<char>((i * 131 + 7) % 256);
    }
    EXPECT_NO_FATAL_FAILURE(ParseTickerFile(junk));
    EXPECT_TRUE(ParseTickerFile("").empty());
    EXPECT_TRUE(ParseTickerFile(std::string(100, '\0')).empty());
}

}  // namespace
}  // namespace ticker
