#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HandNotation.h"
#include "engine/HoldStrategy.h"

namespace engine {
namespace {

using test::CardX;
using test::HandFrom;
using test::kCardY;

constexpr platform::Point kDealDraw{640, 480};

/// Plays the strategy as the game would: each answered card shows as held before the next
/// call. The clicked table positions (1-based) in order, then "draw".
std::string Holds(Hand hand) {
    std::string clicks;
    for (int round = 0; round < 10; ++round) {
        const platform::Point point = NextHoldClick(hand, kDealDraw);
        if (point == kDealDraw) {
            return clicks + "draw";
        }
        bool found = false;
        for (std::size_t i = 0; i < hand.size(); ++i) {
            if (hand[i].x == point.x && hand[i].y == point.y) {
                EXPECT_FALSE(hand[i].held) << "answered a card that is already held";
                hand[i].held = true;
                clicks += std::to_string(i + 1) + " ";
                found = true;
                break;
            }
        }
        if (!found) {
            return clicks + "<answered a point that is no card>";
        }
    }
    return clicks + "<no draw>";
}

struct HoldCase {
    const char* why;
    const char* hand;
    const char* holds;
};

class HoldStrategyCases : public testing::TestWithParam<HoldCase> {};

TEST_P(HoldStrategyCases, HoldsInOrderThenDraws) {
    const HoldCase& c = GetParam();
    EXPECT_EQ(Holds(HandFrom(c.hand)), c.holds) << c.why << ": " << c.hand;
}

// The cases of the house rules first, then each rule's edges and tie-breaks.
const HoldCase kCases[] = {
    {"four to a royal, nine replaced", "AH KH QH JH 9H", "1 2 3 4 draw"},
    {"straight flush nine to king kept whole", "9H TH JH QH KH", "1 2 3 4 5 draw"},
    {"four to a royal over a straight", "TH JH QH KH AS", "1 2 3 4 draw"},
    {"full house", "8C 8D 8H KS KC", "1 2 3 4 5 draw"},
    {"wheel: the ace counts low", "AC 2D 3H 4S 5C", "2 3 4 5 1 draw"},
    {"two to ace: the two is replaced", "2C JD QH KS AC", "2 3 4 5 draw"},
    {"low pair above four to a straight", "5C 6D 7H 8S 8C", "4 5 draw"},
    {"two pair", "QC QD 3H 3S 9C", "1 2 3 4 draw"},
    {"high pair", "JC JD 4H 7S 9C", "1 2 draw"},
    {"three to a royal above four to a flush", "KS QS TS 4S 2H", "1 2 3 draw"},
    {"three to a flush with two high", "JC QC 4C 7D 9H", "1 2 3 draw"},
    {"nothing", "2C 5D 8H TS KC", "draw"},
    {"held by hand and unwanted stays, draw at once", "2C* 5D 8H TS KC", "draw"},
    {"pair of fives hidden by a later pair of rank 0", "5C 5D ?? ?? 9H", "draw"},

    // Rule 1: wild cards.
    {"wild first, before four of a kind", "5C 5D 5H 5Sw 9H", "4 1 2 3 draw"},
    {"two wilds: leftmost first", "2Cw 7D ?Hw KS 4C", "1 3 draw"},
    {"held wild is passed over", "?Hw* 7D 9C KS 4C", "draw"},
    {"held wild of rank 0 then trips of fives", "5C 5D 5H ??w* 9H", "1 2 3 draw"},
    {"wild rank-0 cards become a rank-0 pair", "5C 5D ??w ??w 9H", "3 4 draw"},

    // Rule 2: four of a kind.
    {"quads, kicker replaced", "9C 9D 2H 9H 9S", "1 2 4 5 draw"},
    {"quads with the kicker held by hand", "9C 9D 2H* 9H 9S", "1 2 4 5 draw"},
    {"quads partly held", "9C* 9D 2H 9H* 9S", "2 5 draw"},
    {"four unrecognised cards are no quads", "?? ?? ?? ?? 5H", "draw"},

    // Rule 3: four to a royal flush.
    {"royal flush falls through to the flush", "TH JH QH KH AH", "1 2 3 4 5 draw"},
    {"nine and ace with three of ten to king: nine replaced", "9H TH JH KH AH", "2 3 4 5 draw"},
    {"four royal cards among others", "KH 3C AH QH JH", "1 3 4 5 draw"},
    {"four royal cards plus a low card of the suit", "TD 2D JD QD KD", "1 3 4 5 draw"},
    {"unrecognised fifth suit", "AH KH QH JH 9?", "1 2 3 4 draw"},

    // Rule 4: three of a kind, full house.
    {"trips, two kickers replaced", "8C KD 8H 2S 8S", "1 3 5 draw"},
    {"full house in table order", "KC 8D KH 8S KS", "1 2 3 4 5 draw"},
    {"trips with a rank-0 pair: only the trips", "8C 8D 8H ?? ??", "1 2 3 draw"},
    {"rank-0 trips are no trips: the fives are a low pair", "?? ?? ?? 5C 5D", "4 5 draw"},

    // Rule 5: flush.
    {"flush", "2H 7H 9H JH 4H", "1 2 3 4 5 draw"},

    // Rule 6: straight.
    {"straight held in run order", "9C 5D 7H 6S 8C", "2 4 3 5 1 draw"},
    {"straight with one card held", "5C* 6D 7H 8S 9C", "2 3 4 5 draw"},
    {"ace-high straight", "TC JD QH KS AC", "1 2 3 4 5 draw"},

    // Rule 7: four to a straight flush.
    {"four to a straight flush breaks a pair", "5H 6H 7H 8H 8C", "1 2 3 4 draw"},
    {"held rank passes over the suited card", "5H 6H 7H 8H 8C*", "1 2 3 draw"},
    {"run order, not table order", "8H 7H 6H 5H 2C", "4 3 2 1 draw"},
    {"three suited of the run: four to a flush instead", "5H 6H 7H 8C KH", "1 2 3 5 draw"},

    // Rule 8: two pair.
    {"two pair in table order", "3C 9D 3H 9S KC", "1 2 3 4 draw"},
    {"a rank-0 pair spoils two pair, the fives stay a low pair", "?? ?? 5C 5D 9H", "3 4 draw"},

    // Rule 9: high pair.
    {"high pair found although a rank-0 pair follows", "JC JD ?? ?? 9C", "1 2 draw"},
    {"aces", "2C AD 7H AS 9C", "2 4 draw"},

    // Rule 10: three to a royal flush.
    {"three to a royal among others", "AD 4C KD 9H QD", "1 3 5 draw"},
    {"three high suited is rule 10 too", "JC QC KC 7D 2H", "1 2 3 draw"},

    // Rule 11: four to a flush.
    {"four to a flush breaks a low pair", "2S 2H 9S 4S KS", "1 3 4 5 draw"},

    // Rule 12: low pair.
    {"low pair with a held unwanted card", "4C 4D 9H* KS 2C", "1 2 draw"},

    // Rule 13: four to a straight.
    {"open four to a straight", "5C 6D 7H 8S KC", "1 2 3 4 draw"},
    {"gap after three steps keeps the run", "3C 4D 5H 6S 9C", "1 2 3 4 draw"},
    {"early gap clears, later run counts", "2C 5D 6H 7S 8C", "2 3 4 5 draw"},
    {"gap after two steps: nothing", "3C 4D 5H 8S 9C", "draw"},

    // Rule 14: three to a flush with two high cards.
    {"only one high card: nothing", "JC 2C 4C 7D 9H", "draw"},
    {"two high of the suit, the ace elsewhere", "JC QC 4C 7D AH", "1 2 3 draw"},

    // Rule 15 and unrecognised cards.
    {"all suits unrecognised", "2? 7? 9? 4? K?", "draw"},
    {"all unrecognised", "?? ?? ?? ?? ??", "draw"},
};

INSTANTIATE_TEST_SUITE_P(Rules, HoldStrategyCases, testing::ValuesIn(kCases));

TEST(NextHoldClickTest, AnswersTheCardPointOrTheDealDrawPoint) {
    Hand hand = HandFrom("JC JD 4H 7S 9C");
    EXPECT_EQ(NextHoldClick(hand, kDealDraw), (platform::Point{CardX(0), kCardY}));
    hand[0].held = true;
    EXPECT_EQ(NextHoldClick(hand, kDealDraw), (platform::Point{CardX(1), kCardY}));
    hand[1].held = true;
    EXPECT_EQ(NextHoldClick(hand, kDealDraw), kDealDraw);
}

TEST(NextHoldClickTest, OtherCardCountsNeverFail) {
    EXPECT_EQ(NextHoldClick(Hand{}, kDealDraw), kDealDraw);
    EXPECT_EQ(NextHoldClick(HandFrom("JC JD"), kDealDraw), (platform::Point{CardX(0), kCardY}));
    EXPECT_EQ(Holds(HandFrom("5C 6D 7H 8S")), "1 2 3 4 draw");
}

}  // namespace
}  // namespace engine
