#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ticker/TickerScroll.h"
#include "ticker/TickerSession.h"
#include "ticker/TickerText.h"

namespace ticker {
namespace {

using platform::LocalDateTime;

const LocalDateTime kStart{2020, 1, 5, 9, 7, 0};
const LocalDateTime kEnd{2020, 1, 5, 10, 0, 0};

LocalDateTime Plus(LocalDateTime when, int seconds) {
    return platform::FromSecondsSinceEpoch(platform::ToSecondsSinceEpoch(when) + seconds);
}

TickerEntry Item(std::string tag, std::string text, int duration = 10) {
    return TickerEntry{kStart, kEnd, duration, std::move(tag), std::move(text)};
}

struct ShownCase {
    const char* name;
    TickerEntry entry;
    int counter;
    LocalDateTime now;
    bool shown;
};

TEST(TickerText, TagPeriodAndDurationBoundaries) {
    const ShownCase cases[] = {
        {"inside", Item("VEXA", "x"), 0, Plus(kStart, 60), true},
        {"at start", Item("VEXA", "x"), 0, kStart, true},
        {"a second before start", Item("VEXA", "x"), 0, Plus(kStart, -1), false},
        {"at end", Item("VEXA", "x"), 0, kEnd, true},
        {"a second after end", Item("VEXA", "x"), 0, Plus(kEnd, 1), false},
        {"last counter", Item("VEXA", "x", 10), 9, kStart, true},
        {"counter reached duration", Item("VEXA", "x", 10), 10, kStart, false},
        {"duration 0", Item("VEXA", "x", 0), 0, kStart, false},
        {"negative duration", Item("VEXA", "x", -1), 0, kStart, false},
        {"tag ALL", Item("ALL", "x"), 0, kStart, true},
        {"tag RUNEVAULT", Item("RUNEVAULT", "x"), 0, kStart, true},
        {"tag CARD", Item("CARD", "x"), 0, kStart, true},
        {"lower-case tag", Item("all", "x"), 0, kStart, false},
        {"tag with trailing blank", Item("VEXA ", "x"), 0, kStart, false},
        {"foreign tag", Item("OTHER", "x"), 0, kStart, false},
    };
    for (const ShownCase& c : cases) {
        EXPECT_EQ(IsEntryShown(c.entry, CompanionTags(), c.counter, c.now), c.shown) << c.name;
        EXPECT_EQ(BuildTickerText({c.entry}, CompanionTags(), c.counter, c.now).empty(),
                  !c.shown)
            << c.name;
    }
}

TEST(TickerText, ShownItemsJoinInFileOrderWithTheSeparator) {
    const std::vector<TickerEntry> entries = {Item("VEXA", "first"), Item("all", "hidden"),
                                              Item("ALL", "second"), Item("CARD", "third", 3)};
    EXPECT_EQ(BuildTickerText(entries, CompanionTags(), 0, kStart), "first ... second ... third");
    EXPECT_EQ(BuildTickerText(entries, CompanionTags(), 3, kStart), "first ... second");
    EXPECT_EQ(BuildTickerText(entries, {"CARD"}, 0, kStart), "third");
    EXPECT_EQ(BuildTickerText(entries, {}, 0, kStart), "");
}

TEST(TickerText, CompanionTagsInTheirOrder) {
    EXPECT_EQ(CompanionTags(), (std::vector<std::string>{"ALL", "RUNEVAULT", "CARD", "VEXA"}));
}

// A strip that fits ten characters.
std::size_t FitsTen(std::string_view text) {
    return std::min<std::size_t>(text.size(), 10);
}

TEST(TickerScroll, LongTextMovesOneCharacterPerPaintAndWraps) {
    const std::string text = "ABCDEFGHIJKLMNO";  // 15 characters, 10 fit
    const char* const frames[] = {
        "ABCDEFGHIJKLMNO", "BCDEFGHIJKLMNO", "CDEFGHIJKLMNO", "DEFGHIJKLMNO", "EFGHIJKLMNO",
        "FGHIJKLMNO",  // exactly ten left: still no wrap
        "GHIJKLMNO ... ABCDEFGHIJKLMNO", "HIJKLMNO ... ABCDEFGHIJKLMNO",
        "IJKLMNO ... ABCDEFGHIJKLMNO", "JKLMNO ... ABCDEFGHIJKLMNO", "KLMNO ... ABCDEFGHIJKLMNO",
        "LMNO ... ABCDEFGHIJKLMNO", "MNO ... ABCDEFGHIJKLMNO", "NO ... ABCDEFGHIJKLMNO",
        "O ... ABCDEFGHIJKLMNO",
        "ABCDEFGHIJKLMNO",  // back at the start
        "BCDEFGHIJKLMNO"};
    TickerScroll scroll;
    int tick = 0;
    for (const char* expected : frames) {
        EXPECT_EQ(scroll.NextFrame(text, FitsTen(text)), expected) << "tick " << tick;
        ++tick;
    }
}

TEST(TickerScroll, TextThatFitsStandsStill) {
    TickerScroll scroll;
    for (int tick = 0; tick < 3; ++tick) {
        EXPECT_EQ(scroll.NextFrame("SHORT NEWS", 10), "SHORT NEWS");
        EXPECT_EQ(scroll.Index(), 0u);
    }
}

TEST(TickerScroll, IndexBeyondAShorterTextStartsOver) {
    TickerScroll scroll;
    const std::string longText(30, 'a');
    for (int tick = 0; tick < 20; ++tick) {
        scroll.NextFrame(longText, 10);
    }
    ASSERT_EQ(scroll.Index(), 20u);
    EXPECT_EQ(scroll.NextFrame("0123456789AB", 10), "0123456789AB");
    EXPECT_EQ(scroll.Index(), 1u);
    EXPECT_EQ(scroll.NextFrame("", 0), "");
}

struct FakeClock {
    LocalDateTime now = kStart;
    NowFunction Function() {
        return [this] { return now; };
    }
};

TEST(TickerSession, ItemWithDurationTenStaysElevenSeconds) {
    FakeClock clock;
    TickerSession session({Item("VEXA", "News")}, CompanionTags(), clock.Function());
    ASSERT_TRUE(session.Begin());
    int secondsShown = 1;  // the first build
    while (session.OnSecondTimer()) {
        EXPECT_EQ(session.Text(), "News");
        clock.now = Plus(clock.now, 1);
        ++secondsShown;
        ASSERT_LT(secondsShown, 100);
    }
    EXPECT_EQ(secondsShown, 11);
    EXPECT_EQ(session.Text(), "");
    EXPECT_EQ(session.SecondsCounter(), 11);
}

TEST(TickerSession, ItemDisappearsAtTheTickAfterItsPeriodEnds) {
    FakeClock clock;
    clock.now = Plus(kEnd, -1);
    TickerSession session({Item("VEXA", "News", 1000)}, CompanionTags(), clock.Function());
    ASSERT_TRUE(session.Begin());
    EXPECT_TRUE(session.OnSecondTimer());
    clock.now = kEnd;
    EXPECT_TRUE(session.OnSecondTimer());
    clock.now = Plus(kEnd, 1);
    EXPECT_FALSE(session.OnSecondTimer());
}

TEST(TickerSession, PastPeriodLeavesTheStripHiddenUntilTheFirstSecondTick) {
    FakeClock clock;
    clock.now = Plus(kEnd, 3600);
    TickerSession session({Item("VEXA", "Old news")}, CompanionTags(), clock.Function());
    EXPECT_FALSE(session.Begin());
    EXPECT_FALSE(session.OnSecondTimer());
}

TEST(TickerSession, PaintScrollsTheCurrentTextWithTheMeasurer) {
    FakeClock clock;
    TickerSession session({Item("VEXA", "0123456789"), Item("ALL", "abc")}, CompanionTags(),
                          clock.Function());
    ASSERT_TRUE(session.Begin());
    ASSERT_EQ(session.Text(), "0123456789 ... abc");  // 18 characters, 10 fit
    EXPECT_EQ(session.PaintText(FitsTen), "0123456789 ... abc");
    EXPECT_EQ(session.PaintText(FitsTen), "123456789 ... abc");
    EXPECT_EQ(session.ScrollIndex(), 2u);
    // A wider strip: the text fits and stands still; the index keeps its place.
    const FitMeasure fitsAll = [](std::string_view text) { return text.size(); };
    EXPECT_EQ(session.PaintText(fitsAll), "0123456789 ... abc");
    EXPECT_EQ(session.ScrollIndex(), 2u);
}

}  // namespace
}  // namespace ticker
