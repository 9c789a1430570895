#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HandNotation.h"
#include "engine/Hand.h"
#include "engine/HoldStrategy.h"

namespace engine {
namespace {

using test::HandFrom;

TEST(CardTest, NewCardHasNoPlaceAndNoRecognition) {
    const card fresh;
    EXPECT_FALSE(fresh.wild);
    EXPECT_EQ(fresh.x, -1);
    EXPECT_EQ(fresh.y, -1);
    EXPECT_FALSE(fresh.held);
    EXPECT_EQ(fresh.suit, kSuitUnknown);
    EXPECT_EQ(fresh.rank, kRankUnknown);
}

TEST(CopyHandTest, ReplacesDestinationWithEveryFieldOfEveryCard) {
    const Hand source = HandFrom("AHw 2C* ?? TD 9S");
    Hand destination = HandFrom("KC KD");
    CopyHand(source, destination);
    EXPECT_EQ(destination, source);

    CopyHand(Hand{}, destination);
    EXPECT_TRUE(destination.empty());
}

struct DifferCase {
    const char* name;
    Hand a;
    Hand b;
    bool differ;
};

Hand Moved(Hand hand, int index, int dx, int dy, bool toggleWild) {
    hand[index].x += dx;
    hand[index].y += dy;
    if (toggleWild) {
        hand[index].wild = !hand[index].wild;
    }
    return hand;
}

TEST(HandsDifferTest, ComparesRankSuitAndHeldOnly) {
    const Hand base = HandFrom("AH KH QH JH 9H");
    const std::vector<DifferCase> cases = {
        {"identical", base, base, false},
        {"moved card", base, Moved(base, 2, 5, -7, false), false},
        {"wild marker only", base, Moved(base, 4, 0, 0, true), false},
        {"held changed", base, HandFrom("AH KH QH* JH 9H"), true},
        {"rank changed", base, HandFrom("AH KH QH JH 8H"), true},
        {"suit changed", base, HandFrom("AH KH QH JH 9D"), true},
        {"same order swapped", base, HandFrom("KH AH QH JH 9H"), true},
        {"four against five", HandFrom("AH KH QH JH"), base, true},
        {"five against four", base, HandFrom("AH KH QH JH"), true},
        {"both empty", Hand{}, Hand{}, false},
        {"empty against five", Hand{}, base, true},
    };
    for (const DifferCase& c : cases) {
        EXPECT_EQ(HandsDiffer(c.a, c.b), c.differ) << c.name;
    }
}

TEST(HandQueryTest, AnyHeldOfRankNeedsHeldAndRank) {
    const Hand hand = HandFrom("8C 8D* 3H 3S ??*");
    EXPECT_TRUE(AnyHeldOfRank(hand, 8));
    EXPECT_FALSE(AnyHeldOfRank(hand, 3));
    EXPECT_TRUE(AnyHeldOfRank(hand, kRankUnknown));
    EXPECT_FALSE(AnyHeldOfRank(hand, kAce));
}

TEST(HandQueryTest, CountSuitFromCountsSuitAtOrAboveRank) {
    const Hand hand = HandFrom("9S TS JS AS AH");
    EXPECT_EQ(CountSuitFrom(hand, 10, kSpades), 3);
    EXPECT_EQ(CountSuitFrom(hand, 9, kSpades), 4);
    EXPECT_EQ(CountSuitFrom(hand, kAce, kSpades), 1);
    EXPECT_EQ(CountSuitFrom(hand, kAce, kHearts), 1);
    EXPECT_EQ(CountSuitFrom(hand, 2, kClubs), 0);
    EXPECT_EQ(CountSuitFrom(HandFrom("TD JD QD KD AD"), 10, kDiamonds), 5);
    EXPECT_EQ(CountSuitFrom(HandFrom("2D 5D 9D KD AD"), 10, kDiamonds), 2);
}

TEST(HandQueryTest, HasCardNeedsRankAndSuitOnOneCard) {
    const Hand hand = HandFrom("9S TH");
    EXPECT_TRUE(HasCard(hand, 9, kSpades));
    EXPECT_TRUE(HasCard(hand, 10, kHearts));
    EXPECT_FALSE(HasCard(hand, 9, kHearts));
    EXPECT_FALSE(HasCard(hand, 10, kSpades));
}

TEST(SortAscendingTest, SortsSmallestFirst) {
    const std::vector<std::pair<std::vector<int>, std::vector<int>>> cases = {
        {{14, 2, 9, 2, 11}, {2, 2, 9, 11, 14}},
        {{5, 4, 3, 2, 1}, {1, 2, 3, 4, 5}},
        {{0, 14, 0, 7, 7}, {0, 0, 7, 7, 14}},
        {{3}, {3}},
        {{}, {}},
    };
    for (auto [values, sorted] : cases) {
        SortAscending(values);
        EXPECT_EQ(values, sorted);
    }
}

TEST(SuitWithAtLeastTest, FindsTheSuitOrNone) {
    EXPECT_EQ(SuitWithAtLeast(HandFrom("2H 5H 9H KC AS"), 3), kHearts);
    EXPECT_EQ(SuitWithAtLeast(HandFrom("2H 5H 9H KC AS"), 4), kSuitUnknown);
    EXPECT_EQ(SuitWithAtLeast(HandFrom("2D 5D 9D KD AD"), 5), kDiamonds);
    // Unrecognised suits never make a suit.
    EXPECT_EQ(SuitWithAtLeast(HandFrom("2? 5? 9? K? A?"), 3), kSuitUnknown);
}

struct GroupCase {
    const char* hand;
    int count;
    int plain;
    int excluding;  // excluded rank given by `excluded`
    int excluded;
    int high;
};

TEST(GroupRankTest, LastGroupInTableOrderWins) {
    const std::vector<GroupCase> cases = {
        // hand, k, plain, excluding(excluded), high
        {"5C 5D ?? ?? 9H", 2, kRankUnknown, 5, kRankUnknown, 0},
        {"?? ?? 5C 5D 9H", 2, 5, kRankUnknown, 5, 0},
        {"QC QD 3H 3S 9C", 2, 3, 12, 3, 12},
        {"3C 3D QH QS 9C", 2, 12, 3, 12, 12},
        {"JC JD ?? ?? 9C", 2, kRankUnknown, 11, kRankUnknown, 11},
        {"KC 8D KH 8S KS", 3, 13, 0, 13, 13},
        {"KC 8D KH 8S KS", 2, 8, 0, 8, 0},
        {"8C 8D 8H ?? ??", 2, kRankUnknown, 0, 0, 0},
        {"9C 9D 2H 9H 9S", 4, 9, 0, 9, 0},
        {"9C 9D 2H 9H 9S", 2, 0, 0, 2, 0},
        {"2C 5D 8H TS KC", 2, 0, 0, 3, 0},
    };
    for (const GroupCase& c : cases) {
        const Hand hand = HandFrom(c.hand);
        EXPECT_EQ(GroupRank(hand, c.count), c.plain) << c.hand << " k=" << c.count;
        EXPECT_EQ(GroupRankExcluding(hand, c.count, c.excluded), c.excluding)
            << c.hand << " k=" << c.count << " without " << c.excluded;
        EXPECT_EQ(HighGroupRank(hand, c.count), c.high) << c.hand << " k=" << c.count;
    }
}

struct RunCase {
    const char* hand;
    int steps;
    std::vector<int> runRanks;
};

TEST(ScanRunTest, StepsAndRunOfTheSortedRanks) {
    const std::vector<RunCase> cases = {
        {"5C 6D 7H 8S 9C", 4, {5, 6, 7, 8, 9}},
        {"9C 5D 7H 6S 8C", 4, {5, 6, 7, 8, 9}},
        {"AC 2D 3H 4S 5C", 3, {2, 3, 4, 5}},      // the gap to the ace no longer clears
        {"2C JD QH KS AC", 3, {11, 12, 13, 14}},  // the early gap cleared the two
        {"5C 6D 7H 8S 8C", 3, {5, 6, 7, 8}},      // a pair neither extends nor breaks
        {"5C 6D 6H 7S 8C", 3, {5, 6, 7, 8}},
        {"3C 4D 5H 8S 9C", 1, {8, 9}},  // a gap after two steps clears
        {"3C 4D 5H 6S 9C", 3, {3, 4, 5, 6}},
        {"2C 5D 8H TS KC", 0, {}},
        {"?? 2C 3D 4H 5S", 3, {2, 3, 4, 5}},  // rank 0 is no neighbour of a two
        {"?? 2C 3D 4H KS", 0, {}},
    };
    for (const RunCase& c : cases) {
        const RunScan scan = ScanRun(HandFrom(c.hand));
        EXPECT_EQ(scan.steps, c.steps) << c.hand;
        EXPECT_EQ(scan.runRanks, c.runRanks) << c.hand;
    }
}

}  // namespace
}  // namespace engine
